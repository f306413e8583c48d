#include "app/App.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "app/GameSession.h"
#include "app/RunReport.h"
#include "app/ScenarioRunner.h"
#include "platform/core/Log.h"
#include "platform/scenario/ValuePath.h"
#include "platform/services/DataPaths.h"

namespace ms {

int App::Run() {
    Log::SetStderr(!options_.quiet);
    if (options_.logFile && !Log::OpenFile(*options_.logFile)) {
        std::fprintf(stderr, "mechshift: cannot open log file '%s'\n", options_.logFile->c_str());
        return 2;
    }
    const std::string gameData = DataPaths::GameData();
    if (gameData.empty()) {
        std::fprintf(stderr, "mechshift: cannot find the game data (a folder with build.json); set MECHSHIFT_DATA\n");
        return 2;
    }
    if (!options_.scenarios.empty()) return RunScenarios(gameData);
    if (!options_.headless) {
        // No window layer in this build yet: play headless rather than wait on a display.
        std::fprintf(stderr, "mechshift: no window available; running headless\n");
        return RunHeadless(gameData, true);
    }
    return RunHeadless(gameData, false);
}

int App::RunScenarios(const std::string& gameData) {
    ScenarioRunner runner(gameData);
    return runner.RunFiles(options_.scenarios, std::cout);
}

void App::PrintProgress(GameSession& session) {
    const Scene& scene = *session.engine().ActiveScene();
    auto read = [&](const char* path) {
        PathValue v;
        std::string error;
        if (!ValuePath::Read(scene, path, v, error) || v.type != PathValue::Type::Number) return std::string("-");
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", v.number);
        return std::string(buf);
    };
    std::printf("t=%.0fs scene %s: time left %s, points %s, health %s, kills %s\n", session.engine().Clock().time(),
                scene.name().c_str(), read("Timer.timeLeft").c_str(), read("UIManager.currentPoints").c_str(),
                read("GameManager.playerHealth").c_str(), read("UIManager.killCount").c_str());
    std::fflush(stdout);
}

int App::RunHeadless(const std::string& gameData, bool fallback) {
    SessionConfig config;
    config.seed = options_.seed.value_or(1);
    config.dataDir = options_.dataDir.value_or(PrefsStore::DefaultDataDir());
    config.gameData = gameData;
    GameSession session(config);
    if (options_.level) session.services().prefs.WriteInt("CurrentLevel", *options_.level - 1);
    const std::string levelScene = "GamePlay";
    const std::string* scene = options_.level ? &levelScene : (options_.scene ? &*options_.scene : nullptr);
    std::string error;
    if (!session.Start(scene, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    // The run ends after `seconds` of frame time (frames x step), whatever the time scale.
    const double seconds = options_.seconds.value_or(fallback ? 180.0 : INFINITY);
    const long long frames = std::isinf(seconds) ? -1 : static_cast<long long>(std::ceil(seconds / options_.dt - 1e-9));
    const auto wallStart = std::chrono::steady_clock::now();
    double nextProgress = 10.0;
    long long done = 0;
    for (; frames < 0 || done < frames; ++done) {
        session.Frame(options_.dt);
        if (fallback && session.engine().Clock().time() >= nextProgress) {
            PrintProgress(session);
            nextProgress += 10.0;
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const RunReport report = RunReport::Collect(session, done, wall);
    if (options_.report) report.Write(*options_.report);
    else if (fallback) report.Write("-");
    return 0;
}

}  // namespace ms
