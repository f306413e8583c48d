// Whole-game simulation speed: the GamePlay scene with the autoplayer at the controls, headless at
// 1/60 s, 300 game seconds per level (a level that ends is started again). Target: simSpeed (game
// seconds per wall second) at least 300 on one core, peak memory (ru_maxrss) at most 200 MB.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/GameSession.h"
#include "bot/Autoplayer.h"
#include "platform/core/Log.h"
#include "platform/services/DataPaths.h"
#include "ui/UIManager.h"

namespace {

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_SimulateLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    ms::Log::SetStderr(false);
    const std::string gameData = ms::DataPaths::GameData();
    if (gameData.empty()) {
        state.SkipWithError("no game data (set MECHSHIFT_DATA)");
        return;
    }
    std::string dir = (std::filesystem::temp_directory_path() / "ms-bench-sim-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    constexpr double kDt = 1.0 / 60.0;
    constexpr double kGameSeconds = 300.0;
    double gameSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        ms::SessionConfig config;
        config.seed = 1;
        config.dataDir = dir;
        config.gameData = gameData;
        config.lockstepLoadFrames = ms::kHeadlessLoadFrames;
        ms::GameSession session(config);
        session.services().prefs.WriteInt("CurrentLevel", level - 1);
        session.services().prefs.WriteInt("Story", 1);
        const std::string scene = "GamePlay";
        std::string error;
        if (!session.Start(&scene, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        ms::Autoplayer bot(config.seed);
        session.engine().AddSystem(&bot);
        double played = 0;
        const auto start = std::chrono::steady_clock::now();
        while (played < kGameSeconds) {
            session.Frame(kDt);
            played += session.engine().Clock().deltaTime();
            const ms::UIManager* ui = ms::UIManager::instance.Get();
            // The result screens stop the game clock: play the level again.
            if (ui && (ui->levelWon || ui->levelLost) && !session.LoadScene(scene, error)) break;
        }
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gameSeconds += played;
        session.engine().RemoveSystem(&bot);
    }
    std::filesystem::remove_all(dir);
    state.counters["simSpeed"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["peakMB"] = PeakMegabytes();
}
BENCHMARK(BM_SimulateLevel)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
