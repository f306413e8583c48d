#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Sequence.h"
#include "platform/scene/Blueprint.h"

namespace ms {

// A scene load in the background: the file is read and checked on a loading thread; the objects are
// made on the main thread at a frame boundary once that is done, then the systems' preparations for
// the scene (the walkable mesh, say) run on the loading thread. Once they finish the progress is 1,
// and the switch happens at a later frame boundary, so a loading bar is seen full before the scene
// goes. Progress is real work done (reading, building, each preparation's own report), never goes
// back, and advances at time scale 0 too. A load that fails or is replaced by a newer one ends
// (isDone) without switching.
class SceneLoadOperation : public AsyncOperation {
public:
    SceneLoadOperation(std::string sceneName, int buildIndex, std::string file);
    ~SceneLoadOperation() override;
    SceneLoadOperation(const SceneLoadOperation&) = delete;
    SceneLoadOperation& operator=(const SceneLoadOperation&) = delete;

    bool isDone() const override { return done_.load(std::memory_order_acquire); }
    float progress() const override;

    const std::string& sceneName() const { return sceneName_; }
    int buildIndex() const { return buildIndex_; }
    // After isDone: whether the scene became active, and why not.
    bool switched() const { return switched_; }
    const std::string& error() const { return error_; }

private:
    friend class SceneManager;

    // Prepares on a loading thread, with templates and assets looked up in `templates`.
    void Start(TemplateLookup templates);
    bool WorkerFinished() const { return workerDone_.load(std::memory_order_acquire); }
    // Main thread, once the worker finished: the checked scene (null on error) and the error.
    std::unique_ptr<SceneBlueprint> TakeBlueprint();
    void Finish(bool switched, std::string error);
    void Join();
    // The second phase: the systems' work for the built scene.
    void StartPreparing(std::vector<BackgroundWork> work);
    bool PreparingFinished() const { return preparedDone_.load(std::memory_order_acquire); }
    // The objects are made (main thread), and everything is done but the switch.
    void MarkBuilt() { built_.store(true, std::memory_order_relaxed); }
    void MarkReady() { ready_.store(true, std::memory_order_relaxed); }

    // Shares of the bar: reading and checking the file, making the objects, the preparations; the
    // rest is reached when all is done. The walkable mesh is the longest part when it is built.
    static constexpr float kReadShare = 0.3f;
    static constexpr float kBuildShare = 0.1f;
    static constexpr float kPrepareShare = 0.55f;

    std::string sceneName_;
    int buildIndex_;
    std::string file_;
    TemplateLookup templates_;
    std::thread worker_;
    std::atomic<float> progress_{0.0f};  // of reading, as the scene loader reports it
    std::atomic<bool> built_{false};
    std::atomic<float> prepared_{0.0f};  // of the preparations, 0 to 1
    std::atomic<bool> ready_{false};
    mutable std::atomic<float> shown_{0.0f};  // the largest progress handed out
    std::atomic<bool> workerDone_{false};
    std::thread preparer_;
    std::atomic<bool> preparedDone_{false};
    std::atomic<bool> done_{false};
    bool cancelled_ = false;
    int boundaries_ = 0;  // frame boundaries passed since the load began
    bool finishShown_ = false;  // a frame boundary has passed since the worker was seen done
    bool switched_ = false;
    std::unique_ptr<SceneBlueprint> blueprint_;  // written by the worker before workerDone_
    std::string workerError_;
    std::string error_;
};

}  // namespace ms
