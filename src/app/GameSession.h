#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/services/Platform.h"

namespace ms {

class SceneManager;

struct SessionConfig {
    std::uint32_t seed = 1;
    std::string dataDir;   // progress store and analytics file
    std::string gameData;  // the read-only game data folder (scenes, templates, assets)
};

// One running game: engine, platform services, scene manager and the game's types. The program makes
// one per run; the scenario runner one per scenario.
class GameSession {
public:
    explicit GameSession(const SessionConfig& config);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Loads the game's shared data (assets, templates) and the first scene: by name, or build index 0.
    // False with `error` (one line naming the file and place) when the data cannot be loaded.
    bool Start(const std::string* sceneName, std::string& error);
    bool LoadScene(const std::string& name, std::string& error);

    void Frame(double dt);

    Engine& engine() { return engine_; }
    PlatformServices& services() { return services_; }
    SceneManager& scenes() { return *scenes_; }
    const SessionConfig& config() const { return config_; }

    // Every component type the game's data may name.
    static void RegisterAllTypes();

private:
    SessionConfig config_;
    PlatformServices services_;
    Engine engine_;
    std::unique_ptr<SceneManager> scenes_;
};

}  // namespace ms
