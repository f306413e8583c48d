#include "app/App.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "app/FrameProfiler.h"
#include "app/GameSession.h"
#include "app/RunReport.h"
#include "app/ScenarioRunner.h"
#include "app/TempDataDir.h"
#include "bot/Autoplayer.h"
#include "platform/core/Log.h"
#include "platform/render/Window.h"
#include "platform/scenario/ValuePath.h"
#include "platform/services/DataPaths.h"
#include "platform/view/ViewSystem.h"
#include "ui/UIManager.h"

namespace ms {
namespace {

// What --bot and --profile add to a run: the autoplayer in the input phase, the frame timing hook,
// and the end of a played level 2 s of frame time after its result. Both leave the engine again
// before the session goes.
class RunAids {
public:
    RunAids(GameSession& session, bool bot, bool profile, bool endAfterResult)
        : session_(session), endAfterResult_(bot && endAfterResult) {
        if (bot) {
            bot_ = std::make_unique<Autoplayer>(session.config().seed);
            session.engine().AddSystem(bot_.get());
        }
        if (profile) {
            profiler_ = std::make_unique<FrameProfiler>();
            profiler_->Assign(session.physicsSystem(), FrameProfiler::Subsystem::Physics);
            profiler_->Assign(session.navigationSystem(), FrameProfiler::Subsystem::Navigation);
            profiler_->Assign(session.animationSystem(), FrameProfiler::Subsystem::Animation);
            session.engine().SetFrameObserver(profiler_.get());
        }
    }
    ~RunAids() {
        if (bot_) session_.engine().RemoveSystem(bot_.get());
        if (profiler_) session_.engine().SetFrameObserver(nullptr);
    }
    RunAids(const RunAids&) = delete;
    RunAids& operator=(const RunAids&) = delete;

    // Called after each frame with the frame time so far: true once the run should end.
    bool LevelRunOver(double frameTime) {
        if (!endAfterResult_) return false;
        if (resultAt_ < 0) {
            const UIManager* ui = UIManager::instance.Get();
            if (ui && (ui->levelWon || ui->levelLost)) resultAt_ = frameTime;
            return false;
        }
        return frameTime >= resultAt_ + 2.0 - 1e-9;
    }
    const FrameProfiler* profiler() const { return profiler_.get(); }

private:
    GameSession& session_;
    std::unique_ptr<Autoplayer> bot_;
    std::unique_ptr<FrameProfiler> profiler_;
    bool endAfterResult_;
    double resultAt_ = -1;
};

}  // namespace

App::App(const Options& options) : options_(options) {}

// The sessions are gone by now, so nothing holds a file in the throwaway folder.
App::~App() = default;

int App::Run() {
    Log::SetStderr(!options_.quiet);
    std::string why;
    if (options_.logFile && !Log::OpenFile(*options_.logFile, why)) {
        std::fprintf(stderr, "mechshift: cannot open log file '%s': %s\n", options_.logFile->c_str(), why.c_str());
        return 2;
    }
    std::string dataError;
    const std::string gameData = DataPaths::GameData(&dataError);
    if (gameData.empty()) {
        std::fprintf(stderr, "mechshift: %s\n", dataError.c_str());
        return 2;
    }
    if (!options_.scenarios.empty()) return RunScenarios(gameData);
    if (options_.headless) return RunHeadless(gameData, false);
    return RunWindowed(gameData);
}

int App::RunScenarios(const std::string& gameData) {
    ScenarioRunner runner(gameData);
    return runner.RunFiles(options_.scenarios, std::cout);
}

std::unique_ptr<GameSession> App::MakeSession(const std::string& gameData, std::uint32_t seed, bool headless,
                                              bool throwaway) {
    SessionConfig config;
    config.seed = seed;
    if (headless) {
        config.lockstepLoadFrames = kHeadlessLoadFrames;
        config.openAddresses = false;
    }
    if (options_.dataDir) {
        config.dataDir = *options_.dataDir;
    } else if (throwaway) {
        // The autoplayer's wins and the story it clicks away are not the player's progress.
        if (!throwawayDir_) throwawayDir_ = std::make_unique<TempDataDir>();
        if (throwawayDir_->path().empty()) {
            std::fprintf(stderr, "mechshift: cannot make a temporary data folder: %s\n", throwawayDir_->error().c_str());
            return nullptr;
        }
        config.dataDir = throwawayDir_->path();
        // A screenshot is the player's to keep: it must outlive the throwaway folder.
        config.screenshotDir = PrefsStore::DefaultDataDir();
    } else {
        config.dataDir = PrefsStore::DefaultDataDir();
    }
    config.gameData = gameData;
    return std::make_unique<GameSession>(config);
}

bool App::StartSession(GameSession& session, bool fallback) {
    const bool level = options_.level || fallback;
    if (level) session.services().prefs.WriteInt("CurrentLevel", options_.level.value_or(1) - 1);
    const std::string levelScene = GameSession::kGameplayScene;
    const std::string* scene = level ? &levelScene : (options_.scene ? &*options_.scene : nullptr);
    std::string error;
    if (session.Start(scene, error)) return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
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
    std::printf("t=%.0fs %s: time left %s, points %s, health %s, kills %s\n", session.engine().Clock().time(),
                scene.name().c_str(), read("Timer.timeLeft").c_str(), read("UIManager.currentPoints").c_str(),
                read("GameManager.playerHealth").c_str(), read("UIManager.killCount").c_str());
    std::fflush(stdout);
}

int App::Finish(GameSession& session, long long frames, double wallSeconds, bool reportToStdout,
                const FrameProfiler* profiler) {
    RunReport report = RunReport::Collect(session, frames, wallSeconds);
    if (profiler) {
        for (int p = 0; p < static_cast<int>(FrameProfiler::Subsystem::Count); ++p) {
            const auto subsystem = static_cast<FrameProfiler::Subsystem>(p);
            report.profile.emplace_back(FrameProfiler::SubsystemName(subsystem), profiler->MillisecondsPerFrame(subsystem));
        }
    }
    const std::string target = options_.report ? *options_.report : reportToStdout ? "-" : "";
    if (target.empty()) return 0;
    std::string why;
    if (report.Write(target, why)) return 0;
    // Said on stderr even with --quiet: the report was asked for and is not there.
    std::fprintf(stderr, "mechshift: cannot write the run report to %s: %s\n",
                 target == "-" ? "standard output" : ("'" + target + "'").c_str(), why.c_str());
    return 2;
}

int App::RunWindowed(const std::string& gameData) {
    // Asked before any session, so that a start without a display never opens the player's store.
    if (!gfx::Window::DisplayAvailable()) {
        std::fprintf(stderr, "mechshift: no display (DISPLAY/WAYLAND_DISPLAY unset or unreachable); playing level 1 headless instead\n");
        return RunHeadless(gameData, true);
    }
    // Windowed runs draw a fresh game each time unless a seed is given.
    const auto clockSeed = static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
    auto session = MakeSession(gameData, options_.seed.value_or(clockSeed), false, options_.bot);
    if (!session) return 2;
    std::string error;
    if (!session->OpenWindow(error)) {
        std::fprintf(stderr, "mechshift: no display (%s); playing level 1 headless instead\n", error.c_str());
        session.reset();
        return RunHeadless(gameData, true);
    }
    if (!StartSession(*session, false)) return 2;
    ViewSystem& view = *session->view();
    RunAids aids(*session, options_.bot, options_.profile, options_.level.has_value());
    const auto wallStart = std::chrono::steady_clock::now();
    double frameTime = 0;
    long long frames = 0;
    while (!view.WantsQuit() && (!options_.seconds || frameTime < *options_.seconds)) {
        view.PaceFrame();
        const double dt = view.FrameSeconds();
        session->Frame(dt);
        frameTime += dt;
        ++frames;
        if (aids.LevelRunOver(frameTime)) break;
    }
    int status = 0;
    if (options_.screenshot && !view.SaveScreenshot(*options_.screenshot, error)) {
        std::fprintf(stderr, "mechshift: cannot save the screenshot: %s\n", error.c_str());
        status = 2;
    }
    const int reported = Finish(*session, frames,
                                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(),
                                false, aids.profiler());
    return status != 0 ? status : reported;
}

int App::RunHeadless(const std::string& gameData, bool fallback) {
    auto session = MakeSession(gameData, options_.seed.value_or(1), true, options_.bot || fallback);
    if (!session || !StartSession(*session, fallback)) return 2;
    // The demo is the autoplayer on level 1; it ends after the level's result, or at the cap.
    RunAids aids(*session, options_.bot || fallback, options_.profile, options_.level.has_value() || fallback);
    // The run ends after `seconds` of frame time (frames x step), whatever the time scale.
    const double seconds = options_.seconds.value_or(fallback ? 600.0 : INFINITY);
    const long long frames = std::isinf(seconds) ? -1 : static_cast<long long>(FrameCount(seconds, options_.dt));
    const auto wallStart = std::chrono::steady_clock::now();
    double nextProgress = 10.0;
    long long done = 0;
    for (; frames < 0 || done < frames; ++done) {
        session->Frame(options_.dt);
        if (fallback && session->engine().Clock().time() >= nextProgress) {
            PrintProgress(*session);
            nextProgress += 10.0;
        }
        if (aids.LevelRunOver(static_cast<double>(done + 1) * options_.dt)) {
            ++done;
            break;
        }
    }
    return Finish(*session, done, std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(),
                  fallback, aids.profiler());
}

}  // namespace ms
