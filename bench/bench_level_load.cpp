// From pressing a level button to the first frame of the level: "CurrentLevel" is stored and
// "GamePlay" loaded in the background, as the level selection's buttons do, while frames run back to
// back in the window's timing (no lockstep), until the level scene has drawn its first frame.
// Targets on this machine: at most 300 ms with the walkable mesh in the cache, 1 s without.
// Reported as loadMs (mean per load); the cold case removes the cached mesh before each load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/GameSession.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/DataPaths.h"

namespace {

std::string MakeTempDir() {
    std::string dir = (std::filesystem::temp_directory_path() / "ms-bench-load-XXXXXX").string();
    return ::mkdtemp(dir.data()) ? dir : std::string();
}

// Seconds from the load's start to the end of the new scene's first frame; negative on failure.
double PressToFirstFrame(ms::GameSession& session, int level) {
    constexpr double kDt = 1.0 / 60.0;
    const auto start = std::chrono::steady_clock::now();
    session.services().prefs.WriteInt("CurrentLevel", level - 1);
    const auto op = session.scenes().LoadSceneAsync("GamePlay");
    const ms::Scene* before = session.engine().ActiveScene();
    const auto limit = start + std::chrono::seconds(30);
    while (session.engine().ActiveScene() == before && std::chrono::steady_clock::now() < limit) session.Frame(kDt);
    if (!op->switched()) return -1;
    session.Frame(kDt);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LevelButtonToFirstFrame(benchmark::State& state) {
    const bool cached = state.range(0) != 0;
    ms::Log::SetStderr(false);
    const std::string gameData = ms::DataPaths::GameData();
    if (gameData.empty()) {
        state.SkipWithError("no game data (set MECHSHIFT_DATA)");
        return;
    }
    double total = 0;
    int loads = 0;
    for (auto _ : state) {
        const std::string dir = MakeTempDir();
        ms::SessionConfig config;
        config.dataDir = dir;
        config.gameData = gameData;
        ms::GameSession session(config);
        session.services().prefs.WriteInt("Story", 1);
        // The level is loaded once first (which fills the cache); the level selection, a menu
        // without walkable geometry, is stood in for by an empty scene.
        const std::string level = "GamePlay";
        std::string error;
        if (!session.Start(&level, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        session.engine().NewScene("Menu");
        if (!cached) std::filesystem::remove_all(std::filesystem::path(dir) / "navmesh");
        const double seconds = PressToFirstFrame(session, 1);
        if (seconds < 0) {
            state.SkipWithError("the level scene did not come in");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        ++loads;
        std::filesystem::remove_all(dir);
    }
    state.counters["loadMs"] = loads ? 1000.0 * total / loads : 0.0;
    state.counters["targetMs"] = cached ? 300 : 1000;
}

BENCHMARK(BM_LevelButtonToFirstFrame)->ArgName("meshCached")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
