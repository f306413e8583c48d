#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/PlayerVolumes.h"
#include "platform/core/Engine.h"
#include "platform/services/Platform.h"
#include "platform/traffic/RoadTable.h"

namespace ms {

class AnimationSystem;
class NavigationSystem;
class PhysicsSystem;
class SceneManager;
class ViewSystem;

// Frames a background scene load takes in headless runs: long enough for the loading screen to be
// seen for a frame, fixed so that every run of a seed is the same.
inline constexpr int kHeadlessLoadFrames = 2;

struct SessionConfig {
    std::uint32_t seed = 1;
    std::string dataDir;   // progress store, analytics file, walkable-mesh cache
    std::string screenshotDir;  // F12 screenshots; empty: dataDir
    std::string gameData;  // the read-only game data folder (scenes, templates, assets)
    // Headless runs set this so that background scene loads land on a fixed frame (see
    // SceneManager::SetLockstepFrames) and a seed replays exactly across level changes.
    int lockstepLoadFrames = 0;
    // Whether addresses the game opens start the desktop's browser; headless runs only log them.
    bool openAddresses = true;
};

// One running game: engine, platform services, the engine's systems (scenes, physics, animation,
// navigation and, in a window, the view) and the game's types. The program makes one per run; the
// scenario runner one per scenario.
class GameSession {
public:
    explicit GameSession(const SessionConfig& config);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Opens the window (before Start). False with the reason when there is no display.
    bool OpenWindow(std::string& error);
    // Bus volumes from the settings file's sound keys, once the window (and its sound) is open.
    ViewSystem* view() { return view_.get(); }

    // Loads the game's shared data (assets, templates) and the first scene: by name, or build index 0.
    // False with `error` (one line naming the file and place) when the data cannot be loaded.
    // The front end initialises the analytics service; a run that skips it (it starts in another
    // scene than the build list's first, or the list begins with the level) gets it initialised
    // here, once, before the first scene loads.
    bool Start(const std::string* sceneName, std::string& error);
    bool LoadScene(const std::string& name, std::string& error);

    void Frame(double dt);

    Engine& engine() { return engine_; }
    PlatformServices& services() { return services_; }
    SceneManager& scenes() { return *scenes_; }
    // The engine systems by role, for timing them.
    const EngineSystem* physicsSystem() const;
    const EngineSystem* animationSystem() const;
    const EngineSystem* navigationSystem() const;
    const SessionConfig& config() const { return config_; }

    // Every component type the game's data may name.
    static void RegisterAllTypes();

    static constexpr const char* kGameplayScene = "GamePlay";

private:
    bool SkipsTheFrontEnd(const std::string* sceneName) const;

    SessionConfig config_;
    PlatformServices services_;
    RoadTable roads_;  // the road networks of data/roads, for the traffic
    Engine engine_;
    std::unique_ptr<PhysicsSystem> physics_;
    std::unique_ptr<AnimationSystem> animation_;
    std::unique_ptr<NavigationSystem> navigation_;
    std::unique_ptr<ViewSystem> view_;
    std::unique_ptr<SceneManager> scenes_;
    PlayerVolumes volumes_;
    std::string settingsError_;  // a broken settings.json: Start refuses with it
};

}  // namespace ms
