/*
 * Runs the game once in the mode its options ask for and turns the outcome into an exit status.
 * Scenario files go to their own runner; the windowed, headless and replay runs share one path:
 * make a session, start a scene, drive frames one at a time, then collect and write the report.
 * Windowed and headless runs wrap each frame in a recorder, which has to exist before the first
 * scene starts, and a replay feeds such a recording back through a fresh session. The helpers
 * hooked into a session's engine are registered by raw pointer, so they must be taken out before
 * they or the session are destroyed.
 */
#include "app/App.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/FrameProfiler.h"
#include "app/GameSession.h"
#include "app/Inspector.h"
#include "app/LiveReload.h"
#include "app/RunReport.h"
#include "app/ScenarioRunner.h"
#include "app/TempDataDir.h"
#include "bot/Autoplayer.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/replay/ReplayFile.h"
#include "platform/replay/ReplayPlayer.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/UtcTime.h"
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
    // The run ends itself only when the autoplayer plays and the caller asks for it; a person
    // playing a level is not cut off after the result.
    RunAids(GameSession& session, bool bot, bool profile, bool endAfterResult)
        : session_(session), endAfterResult_(bot && endAfterResult) {
        // The autoplayer takes the session's seed, so one seed option governs both the game and
        // its player.
        if (bot) {
            bot_ = std::make_unique<Autoplayer>(session.config().seed);
            session.engine().AddSystem(bot_.get());
        }
        if (profile) {
            profiler_ = std::make_unique<FrameProfiler>();
            // The profiler is told which system belongs to which subsystem before it becomes the
            // observer, so the first observed frame is already sorted.
            profiler_->Assign(session.physicsSystem(), FrameProfiler::Subsystem::Physics);
            profiler_->Assign(session.navigationSystem(), FrameProfiler::Subsystem::Navigation);
            profiler_->Assign(session.animationSystem(), FrameProfiler::Subsystem::Animation);
            session.engine().SetFrameObserver(profiler_.get());
        }
    }
    // The engine has only raw pointers to both helpers, and the members are freed right after this
    // body. Callers declare RunAids after the session, so it is destroyed first and session_ is
    // still valid here.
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
        // The margin absorbs rounding in summed frame times. A result seen at 95.0 s ends the run
        // on the first frame that reaches 97.0 s, even if the sum comes out a hair below.
        return frameTime >= resultAt_ + 2.0 - 1e-9;
    }
    const FrameProfiler* profiler() const { return profiler_.get(); }
    const Autoplayer* bot() const { return bot_.get(); }

private:
    GameSession& session_;
    std::unique_ptr<Autoplayer> bot_;
    std::unique_ptr<FrameProfiler> profiler_;
    bool endAfterResult_;
    // Frame time at which the result was first seen; negative while there is none, which works
    // because frame time starts at 0 and grows.
    double resultAt_ = -1;
};

// What a replay must end with: the report without the wall clock's figures.
nlohmann::json Outcome(const RunReport& report) {
    // Parsing is told not to throw: text that is not JSON gives a discarded value, which the next
    // line turns into an empty object.
    nlohmann::json j = nlohmann::json::parse(report.ToJson(), nullptr, false);
    if (!j.is_object()) return nlohmann::json::object();
    // The autoplayer's seconds per form are not in a replayed run, which has no autoplayer.
    for (const char* key : {"wallSeconds", "simSpeed", "profile", "forms"}) j.erase(key);
    return j;
}

// "points 130 recorded, 120 replayed; ..." for every field that differs; empty when none does.
std::string Differences(const nlohmann::json& recorded, const nlohmann::json& replayed) {
    std::string out;
    // Only the recorded fields are walked, so a field that exists in the replayed report alone is
    // not mentioned.
    for (const auto& [key, value] : recorded.items()) {
        const auto it = replayed.find(key);
        if (it != replayed.end() && *it == value) continue;
        // Numbers may differ by one part in 1e9, with a floor of 1e-9 for small values: a recorded
        // 5000 allows 0.000005 either way, a recorded 0.5 allows 0.000000001.
        if (it != replayed.end() && it->is_number() && value.is_number() &&
            std::abs(it->get<double>() - value.get<double>()) <= 1e-9 * std::max(1.0, std::abs(value.get<double>())))
            continue;
        out += (out.empty() ? "" : "; ") + key + " " + value.dump() + " recorded, " + (it == replayed.end() ? "none" : it->dump()) + " replayed";
    }
    return out;
}

}  // namespace

App::App(const Options& options) : options_(options) {}

// The sessions are gone by now, so nothing holds a file in the throwaway folder.
App::~App() = default;

// The modes are tried in a fixed order: scenarios win over a replay, and a replay over a plain
// headless run. RunReplay therefore looks at the headless option itself.
int App::Run() {
    // Quiet silences the log's copy on stderr only; the messages printed with fprintf still
    // appear.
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
    if (options_.replay) return RunReplay(gameData);
    if (options_.headless) return RunHeadless(gameData, false);
    return RunWindowed(gameData);
}

// Replays go to the folder given in the options or to the player's default one, and the runner's
// result becomes the exit status.
int App::RunScenarios(const std::string& gameData) {
    ScenarioRunner runner(gameData);
    runner.SetReplayFolder(options_.dataDir ? *options_.dataDir : PrefsStore::DefaultDataDir());
    return runner.RunFiles(options_.scenarios, std::cout);
}

// Returns null, with the reason already on stderr, when the throwaway folder cannot be made;
// callers then return 2.
std::unique_ptr<GameSession> App::MakeSession(const std::string& gameData, std::uint32_t seed, bool headless,
                                              bool throwaway) {
    SessionConfig config;
    config.seed = seed;
    if (headless) {
        config.lockstepLoadFrames = kHeadlessLoadFrames;
        config.openAddresses = false;
    }
    // A folder named in the options wins even when the caller asks for a throwaway one.
    // screenshotDir is then left as SessionConfig has it, and ReplayFolder falls back to dataDir
    // if that is empty.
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

// A level wins over a named scene, and the fallback demo counts as level 1 when no level is given.
// With neither, Start gets a null scene and chooses for itself.
bool App::StartSession(GameSession& session, bool fallback) {
    const bool level = options_.level || fallback;
    // Levels count from 1 in the options and from 0 in the prefs: level 3 is stored as 2. It must
    // be written before Start, as the scene being loaded is the same for each level.
    if (level) session.services().prefs.WriteInt("CurrentLevel", options_.level.value_or(1) - 1);
    const std::string levelScene = GameSession::kGameplayScene;
    const std::string* scene = level ? &levelScene : (options_.scene ? &*options_.scene : nullptr);
    std::string error;
    if (session.Start(scene, error)) return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

// Needs an active scene. A value that cannot be read or is not a number prints as "-", so the line
// also works in scenes without these objects.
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
    // Stdout is buffered when it goes to a file or pipe; without the flush, progress would turn up
    // in blocks or only at the end.
    std::fflush(stdout);
}

// Returns 0, or 2 when an output that was asked for could not be delivered. The replay comes
// first, and trouble with it returns before the report is written.
int App::Finish(GameSession& session, long long frames, double wallSeconds, bool reportToStdout,
                const FrameProfiler* profiler, const ReplayRecorder* recorder, const Autoplayer* bot) {
    RunReport report = RunReport::Collect(session, frames, wallSeconds);
    if (bot) {
        for (int p = 0; p < static_cast<int>(Autoplayer::TimeIn::Count); ++p) {
            const auto part = static_cast<Autoplayer::TimeIn>(p);
            report.forms.emplace_back(Autoplayer::TimeInName(part), bot->SecondsIn(part));
        }
    }
    if (profiler) {
        for (int p = 0; p < static_cast<int>(FrameProfiler::Subsystem::Count); ++p) {
            const auto subsystem = static_cast<FrameProfiler::Subsystem>(p);
            report.profile.emplace_back(FrameProfiler::SubsystemName(subsystem), profiler->MillisecondsPerFrame(subsystem));
        }
    }
    std::string why;
    if (options_.record && recorder) {
        // The whole run is saved, from frame 0 and with no cause, together with its outcome, which
        // RunReplay later compares with its own. Outcome drops the profile and form times added
        // above.
        if (!recorder->Save(*options_.record, "", 0, Outcome(report), why)) {
            std::fprintf(stderr, "mechshift: cannot write the replay to '%s': %s\n", options_.record->c_str(), why.c_str());
            return 2;
        }
        // The file has been written at this point, but it does not cover the whole run, so the run
        // still counts as failed.
        if (!recorder->Complete()) {
            std::fprintf(stderr, "mechshift: the replay in '%s' is incomplete: the run outgrew what a replay holds\n", options_.record->c_str());
            return 2;
        }
    }
    // A path from the options comes first, then "-" for standard output if the caller wants a
    // report there; an empty target means no report at all.
    const std::string target = options_.report ? *options_.report : reportToStdout ? "-" : "";
    if (target.empty()) return 0;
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
    // The player's own data folder is used unless the autoplayer is on, whose session is
    // throwaway.
    auto session = MakeSession(gameData, options_.seed.value_or(clockSeed), false, options_.bot);
    if (!session) return 2;
    std::string error;
    if (!session->OpenWindow(error)) {
        std::fprintf(stderr, "mechshift: no display (%s); playing level 1 headless instead\n", error.c_str());
        // RunHeadless makes a session of its own, so this one is closed first and the two never
        // overlap.
        session.reset();
        return RunHeadless(gameData, true);
    }
    // Comes before StartSession so that the recorded prefs are those the first scene starts from.
    // The recorder refers to the session's engine and scenes, so it must stay declared after the
    // session and be destroyed before it.
    auto recorder = StartRecording(*session, gameData, false);
    if (!StartSession(*session, false)) return 2;
    ViewSystem& view = *session->view();
    RunAids aids(*session, options_.bot, options_.profile, options_.level.has_value());
    // The developer's tools live in the window only: the inspector (F1) and reloading saved data.
    Inspector inspector(*session);
    if (options_.inspector) inspector.SetOpen(true);
    LiveReload reload(*session);
    const auto wallStart = std::chrono::steady_clock::now();
    double frameTime = 0;
    long long frames = 0;
    while (!view.WantsQuit() && (!options_.seconds || frameTime < *options_.seconds)) {
        view.PaceFrame();
        // A reload asked for in the inspector takes everything; otherwise each frame only polls.
        // Both happen between frames, before the recorder opens the next one.
        const std::vector<LiveReload::Line> lines = inspector.TakeReloadRequest() ? reload.ReloadAll() : reload.Poll();
        // One line on screen: the first refusal, or else the last reload.
        if (!lines.empty()) {
            auto shown = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.error; });
            // With no refusal the search stops at end(), and one step back is the last line; the
            // list is known not to be empty. Reloads A and B show B, while A, refused B and
            // refused C show B as well.
            if (shown == lines.end()) --shown;
            inspector.ShowMessage(shown->text, shown->error);
        }
        const double dt = view.FrameSeconds();
        // The recorder and the session must get the same dt, or the replayed frames would not have
        // the length of the played ones.
        recorder->BeginFrame(dt);
        session->Frame(dt);
        recorder->EndFrame();
        frameTime += dt;
        ++frames;
        // Handled after EndFrame, so the recording is not saved in the middle of a frame.
        if (view.TakeReplayRequest()) SaveLastMinute(*recorder, *session, "F9");
        if (aids.LevelRunOver(frameTime)) break;
    }
    int status = 0;
    if (options_.screenshot && !view.SaveScreenshot(*options_.screenshot, error)) {
        std::fprintf(stderr, "mechshift: cannot save the screenshot: %s\n", error.c_str());
        status = 2;
    }
    const int reported = Finish(*session, frames,
                                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(),
                                false, aids.profiler(), recorder.get(), aids.bot());
    // A failed screenshot does not keep the report and the replay from being written; it only
    // decides the status here.
    return status != 0 ? status : reported;
}

// With fallback set this is the demo shown when no window can be had: the autoplayer on a
// throwaway folder, progress lines every 10 s, and the report on standard output.
int App::RunHeadless(const std::string& gameData, bool fallback) {
    // The seed defaults to 1 rather than the clock, so repeated headless runs begin alike.
    auto session = MakeSession(gameData, options_.seed.value_or(1), true, options_.bot || fallback);
    if (!session) return 2;
    auto recorder = StartRecording(*session, gameData, fallback);
    if (!StartSession(*session, fallback)) return 2;
    // The demo is the autoplayer on level 1; it ends after the level's result, or at the cap.
    RunAids aids(*session, options_.bot || fallback, options_.profile, options_.level.has_value() || fallback);
    // The run ends after `seconds` of frame time (frames x step), whatever the time scale.
    const double seconds = options_.seconds.value_or(fallback ? 600.0 : INFINITY);
    // -1 stands for no cap, and then only LevelRunOver ends the loop. The infinite case has to be
    // caught first, since infinity has no integer value to cast to.
    const long long frames = std::isinf(seconds) ? -1 : static_cast<long long>(FrameCount(seconds, options_.dt));
    const auto wallStart = std::chrono::steady_clock::now();
    double nextProgress = 10.0;
    long long done = 0;
    for (; frames < 0 || done < frames; ++done) {
        recorder->BeginFrame(options_.dt);
        session->Frame(options_.dt);
        recorder->EndFrame();
        // Progress follows the game clock, not frame time, so a changed time scale shifts how
        // often a line appears.
        if (fallback && session->engine().Clock().time() >= nextProgress) {
            PrintProgress(*session);
            nextProgress += 10.0;
        }
        // The frame just run is not yet in done. With done at 299 and a dt of 0.02 the frame time
        // is 300 x 0.02 = 6 s, and the increment before the break makes the reported count 300.
        if (aids.LevelRunOver(static_cast<double>(done + 1) * options_.dt)) {
            ++done;
            break;
        }
    }
    return Finish(*session, done, std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(),
                  fallback, aids.profiler(), recorder.get(), aids.bot());
}

// A throwaway session has its screenshotDir set to the player's folder, so replays saved there
// outlive the temporary one.
std::string App::ReplayFolder(const GameSession& session) {
    const SessionConfig& c = session.config();
    return c.screenshotDir.empty() ? c.dataDir : c.screenshotDir;
}

// Gathers what RunReplay needs to start the same way: seed, scene, load frames, turn sensitivity
// and prefs. The scene stays empty when the options name none, which RunReplay turns back into a
// null scene. The hash of the game data is what a replay is later checked against.
std::unique_ptr<ReplayRecorder> App::StartRecording(GameSession& session, const std::string& gameData, bool fallback) {
    Replay start;
    start.program = ReplayFile::ProgramVersion();
    start.data = ReplayFile::HashData(gameData);
    start.seed = session.config().seed;
    // The scene StartSession loads; the level's number is written before it, so the prefs hold it.
    if (options_.level || fallback) start.scene = GameSession::kGameplayScene;
    else if (options_.scene) start.scene = *options_.scene;
    start.lockstepLoads = session.config().lockstepLoadFrames;
    start.turnSensitivity = session.services().options.Values().cameraSensitivity;
    // StartSession writes the same value again later; it is needed here already so that the copy
    // of the prefs below includes it.
    if (options_.level || fallback) session.services().prefs.WriteInt("CurrentLevel", options_.level.value_or(1) - 1);
    for (const auto& [key, value] : session.services().prefs.Values()) start.prefs[key] = value;
    // RunReplay resets the input at the same point, before the scene starts, so both runs begin
    // from the same input state.
    Input::Reset();
    auto recorder = std::make_unique<ReplayRecorder>(session.engine(), start, &session.scenes());
    // The name is settled now, so its time is that of the start of the run, not of a crash. The
    // process id keeps apart two runs started in the same second.
    const std::string path = (std::filesystem::path(ReplayFolder(session)) /
                              ("crash-" + UtcTime::Compact(UtcTime::Now()) + "-" + std::to_string(getpid()) + ".replay")).string();
    recorder->SaveOnCrash(path);
    return recorder;
}

// Saves while the run goes on, so a failure is only logged and does not touch the exit status.
void App::SaveLastMinute(const ReplayRecorder& recorder, GameSession& session, const std::string& cause) {
    const std::string path = (std::filesystem::path(ReplayFolder(session)) /
                              ("replay-" + UtcTime::Compact(UtcTime::Now()) + ".replay")).string();
    std::string why;
    // The start frame marks where the last 60 s begin; RunReplay does not pace the frames before
    // it in a window. No outcome is passed, as the run has not ended, and RunReplay skips its
    // comparison when the recorded report is empty.
    if (recorder.Save(path, cause, recorder.FirstFrameOfLast(60.0), nlohmann::json::object(), why))
        Log::Write("replay of the last 60 s saved: " + path);
    else
        Log::Write("replay not saved: " + path + ": " + why);
}

// Whatever can be refused from the file alone (its format, its match with the program and data,
// its steps and its length) is checked before a session is made.
int App::RunReplay(const std::string& gameData) {
    const std::string& file = *options_.replay;
    Replay replay;
    std::string error;
    if (!ReplayFile::Read(file, replay, error)) {
        std::fprintf(stderr, "mechshift: %s\n", error.c_str());
        return 2;
    }
    if (const std::string why = ReplayFile::Mismatch(replay, file, ReplayFile::HashData(gameData)); !why.empty()) {
        std::fprintf(stderr, "mechshift: %s\n", why.c_str());
        return 2;
    }
    // Steps are checked up front so that a bad one stops the replay at once, not after minutes of
    // running up to its frame.
    for (const ReplayEvent& e : replay.events)
        if (e.kind == ReplayEvent::Kind::Step && !ScenarioRunner::CheckRecordedStep(e.step, error)) {
            std::fprintf(stderr, "mechshift: %s: the step at frame %lld: %s\n", file.c_str(), static_cast<long long>(e.frame), error.c_str());
            return 2;
        }
    if (replay.frames > kMaxRunFrames) {
        std::fprintf(stderr, "mechshift: %s: \"end\": %lld frames is more than a run takes (%lld)\n", file.c_str(),
                     static_cast<long long>(replay.frames), static_cast<long long>(kMaxRunFrames));
        return 2;
    }
    const bool windowed = !options_.headless && gfx::Window::DisplayAvailable();
    // A replay never touches the player's progress: it starts from the recorded one in a throwaway folder.
    auto session = MakeSession(gameData, replay.seed, !windowed, true);
    if (!session) return 2;
    // Replaces what MakeSession chose for the mode: scene loads must take as many frames as in the
    // recorded run, or later input would land on the wrong frames. It must come before Start loads
    // the first scene.
    session->scenes().SetLockstepFrames(replay.lockstepLoads);
    if (windowed) {
        if (!session->OpenWindow(error)) {
            std::fprintf(stderr, "mechshift: no display (%s); replaying headless instead\n", error.c_str());
            session = MakeSession(gameData, replay.seed, true, true);
            if (!session) return 2;
            session->scenes().SetLockstepFrames(replay.lockstepLoads);
        } else {
            // Live keys and mouse would mix with the recorded input and lead the run astray; the
            // window can still be closed.
            session->view()->SetGameInput(false);
        }
    }
    // Written before Start, since the first scene reads them; the recorded level number is among
    // them.
    for (const auto& [key, value] : replay.prefs) session->services().prefs.WriteInt(key, value);
    // Turning from input follows the recorded sensitivity (the throwaway folder's options start at 1);
    // changes made on the settings screen during the run come back with its button presses.
    PlayerOptionValues chosen = session->services().options.Values();
    chosen.cameraSensitivity = replay.turnSensitivity;
    session->services().options.Set(chosen);
    Input::Reset();
    if (!session->Start(replay.scene.empty() ? nullptr : &replay.scene, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    // Handed to each recorded step, so values last from one step to the next. The player's
    // callback refers to it, so it must be declared before the player and outlive it.
    std::map<std::string, double> kept;
    GameSession& s = *session;
    ReplayPlayer player(replay, &s.scenes(), [&s, &kept](const nlohmann::json& step, std::string& why) {
        return ScenarioRunner::RunRecordedStep(s, step, kept, why);
    });
    s.engine().AddSystem(&player);
    ViewSystem* view = s.view();
    // No autoplayer here, even if the options ask for one: the recorded input takes its place, and
    // the recording decides when the run ends.
    RunAids aids(s, false, options_.profile, false);
    const auto wallStart = std::chrono::steady_clock::now();
    while (!player.Done() && !(view && view->WantsQuit())) {
        // In the window the part before `from` runs at full speed; the last minute plays in time.
        if (view && player.Frame() >= replay.from) view->PaceFrame();
        // The player supplies the frame's length from the recording, so the clock on the wall has
        // no say in how the game advances.
        const double dt = player.BeginFrame();
        s.Frame(dt);
        player.EndFrame();
    }
    if (player.Done()) player.Finish();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (!replay.report.empty()) {
        // A difference is printed but leaves the exit status as it is.
        const std::string diff = Differences(replay.report, Outcome(RunReport::Collect(s, player.Frame(), wall)));
        // Said even with --quiet: a replay that does not end as recorded is a finding.
        if (!diff.empty()) std::fprintf(stderr, "mechshift: %s: the replay did not end as recorded: %s\n", file.c_str(), diff.c_str());
        else Log::Write("replay: the run ended as recorded");
    }
    int status = 0;
    if (view && options_.screenshot && !view->SaveScreenshot(*options_.screenshot, error)) {
        std::fprintf(stderr, "mechshift: cannot save the screenshot: %s\n", error.c_str());
        status = 2;
    }
    const int reported = Finish(s, player.Frame(), wall, false, aids.profiler());
    // The engine still points at the player, a local that is destroyed before the session, so it
    // must be taken out here.
    s.engine().RemoveSystem(&player);
    return status != 0 ? status : reported;
}

}  // namespace ms
