#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/scene/SceneLoadOperation.h"

namespace ms {

// The stages of a background load that land at a frame boundary.
enum class LoadStage { Built, Ready };

// Decides at which frame boundary a window's background load lands its stages (its objects made;
// its preparations taken), so that a replay lands them on the same frames as the recorded run.
class LoadTimeline {
public:
    virtual ~LoadTimeline() = default;
    // `finished`: the stage would land now by itself. A recorder notes it and agrees; a replay says
    // whether it landed now in the recording (the boundary then waits for the work).
    virtual bool Lands(LoadStage stage, bool finished) = 0;
};

// Loads scenes by name or build index (data/build.json lists them in build-index order) from
// DIR/scenes/NAME.json. A load with errors never replaces the scene: at start LoadScene returns false
// with the message in LastError(); later the current scene stays and the message is logged.
// Templates and assets must be loaded before the first scene (TemplateLibrary, AssetLibrary).
class SceneManager : public EngineSystem {
public:
    // Reads DIR/build.json; a broken build list makes every load fail with its message.
    SceneManager(Engine& engine, std::string dataDir);
    ~SceneManager() override;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // The current engine's.
    static SceneManager& Current();
    static bool HasCurrent();
    // The message of the current engine's last load that failed (empty when none failed yet).
    static std::string LastError();
    const std::string& LastLoadError() const { return lastError_; }

    // Reads, checks and builds now. Inside a frame the switch waits for the frame boundary; outside
    // it happens before this returns. A newer load replaces a waiting or background one.
    bool LoadScene(std::string_view name);
    bool LoadScene(int buildIndex);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);

    std::string ActiveSceneName() const;
    int SceneCount() const { return static_cast<int>(buildList_.size()); }
    // Empty when out of range.
    std::string SceneNameAt(int buildIndex) const;
    int BuildIndexOf(std::string_view name) const;  // -1 when not in the build list

    // Runs at a fixed frame step replay exactly only if loads land on the same frame every time:
    // with a lockstep of N frames, a background load becomes current at the Nth frame boundary
    // after it began, the main thread waiting at the one before for the work to be done, so that one
    // frame runs with the progress at 1. 0 (the default, for the window) takes the stages as they
    // finish: a frame showing the reading done, the objects made, the preparations as they report,
    // a frame with the progress at 1, then the switch.
    void SetLockstepFrames(int frames) { lockstepFrames_ = frames > 0 ? frames : 0; }
    int LockstepFrames() const { return lockstepFrames_; }
    // Without lockstep, the stages of background loads go by this timeline when one is set (null: as
    // they finish).
    void SetLoadTimeline(LoadTimeline* timeline) { timeline_ = timeline; }

    SystemSlot Slot() const override { return SystemSlot::Scenes; }
    void EndFrame() override;

private:
    // The scene file for a name, or false with LastError set.
    bool Locate(std::string_view name, std::string& file);
    bool NameAt(int buildIndex, std::string& name);
    bool Fail(std::string message);
    static SceneManager* Find();
    void CancelBackgroundLoads();
    void DropPreparing();
    void DropReady();
    void MakeReady(std::unique_ptr<Scene> scene, std::shared_ptr<SceneLoadOperation> op);
    void SwitchReady();
    void Switch(std::unique_ptr<Scene> scene);

    Engine& engine_;
    std::string dataDir_;
    std::vector<std::string> buildList_;
    std::string buildListError_;
    std::unique_ptr<Scene> waiting_;  // built by a blocking load in a frame, switched to at its boundary
    // A background load with everything done, its progress at 1: it switches at the next boundary,
    // so the full bar is on screen for a frame first.
    std::unique_ptr<Scene> ready_;
    std::shared_ptr<SceneLoadOperation> readyOp_;
    // Built from a background load, waiting for the systems' preparations on the loading thread.
    std::unique_ptr<Scene> preparing_;
    std::shared_ptr<SceneLoadOperation> preparingOp_;
    std::vector<std::shared_ptr<SceneLoadOperation>> background_;
    int lockstepFrames_ = 0;
    LoadTimeline* timeline_ = nullptr;
    std::string lastError_;
};

}  // namespace ms
