// Whole-game simulation speed: the GamePlay scene with the autoplayer at the controls, headless at
// 1/60 s, 300 game seconds per level (a level that ends is started again). Target: simSpeed (game
// seconds per wall second) at least 400 on one core, peak memory (ru_maxrss) at most 200 MB. The
// second pair of runs starts the robot in a far corner of the district, away from every enemy, so
// that the autoplayer takes off and flies as the tiger; `flightSeconds` tells how long it flew.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/GameSession.h"
#include "bot/Autoplayer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physicscomp/CharacterController.h"
#include "platform/standins/HelicopterController.h"
#include "platform/services/DataPaths.h"
#include "ui/UIManager.h"

namespace {

// Seconds of processor time this process has used: on a loaded machine the wall clock also counts
// the time other programs had the core.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_SimulateLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const bool farStart = state.range(1) != 0;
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
    double gameSeconds = 0, wallSeconds = 0, flightSeconds = 0, cpuSeconds = 0;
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
        double played = 0, flown = 0, levelFrom = 0;
        bool moved = false;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = CpuSeconds();
        while (played < kGameSeconds) {
            session.Frame(kDt);
            played += session.engine().Clock().deltaTime();
            if (ms::Scene* active = session.engine().ActiveScene(); active) {
                // Ten seconds into each level (play has begun), the robot is carried off to the far corner.
                if (farStart && !moved && played - levelFrom > 10.0) {
                    if (ms::GameObject* robot = active->FindByPath("/Robot")) {
                        auto* mover = robot->GetComponent<ms::CharacterController>();
                        mover->SetEnabled(false);
                        robot->transform().SetPosition({-140, 0, 140});
                        mover->SetEnabled(true);
                    }
                    moved = true;
                }
                if (session.engine().Clock().frameCount() % 30 == 0) {
                    const ms::GameObject* tiger = active->FindByPath("/FlightHorse");
                    const auto* flight = tiger ? tiger->GetComponent<ms::HelicopterController>() : nullptr;
                    if (flight && flight->IsEnabled() && tiger->activeInHierarchy()) flown += 30 * kDt;
                }
            }
            const ms::UIManager* ui = ms::UIManager::instance.Get();
            // The result screens stop the game clock: play the level again.
            if (ui && (ui->levelWon || ui->levelLost)) {
                if (!session.LoadScene(scene, error)) break;
                moved = false;
                levelFrom = played;
            }
        }
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gameSeconds += played;
        flightSeconds += flown;
        cpuSeconds += CpuSeconds() - cpuStart;
        session.engine().RemoveSystem(&bot);
    }
    std::filesystem::remove_all(dir);
    state.counters["simSpeed"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["peakMB"] = PeakMegabytes();
    state.counters["flightSeconds"] = flightSeconds;
    state.counters["simSpeedCpu"] = cpuSeconds > 0 ? gameSeconds / cpuSeconds : 0;
}
BENCHMARK(BM_SimulateLevel)->Args({1, 0})->Args({10, 0})->Args({1, 1})->Args({10, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
