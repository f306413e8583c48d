// Recording runs and playing them back through the program: the report a replay ends with, the
// refusals, and the replay a crash leaves behind.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "CaseName.h"
#include "TempDir.h"
#include "app/App.h"
#include "app/GameSession.h"
#include "app/RunReport.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Window.h"
#include "platform/replay/ReplayFile.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/view/HudLayout.h"
#include "platform/view/ViewSystem.h"

// LeakSanitizer's switches in sanitizer builds (its suppressions live beside the minimap window
// test, one per program). Weak, so the test links without sanitizers too.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace ms {
namespace {

using nlohmann::json;
using test::TempDir;

// The program's status, with what it said on standard error.
int RunApp(Options options, std::string* err = nullptr) {
    options.quiet = true;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = App(options).Run();
    testing::internal::GetCapturedStdout();
    const std::string said = testing::internal::GetCapturedStderr();
    if (err) *err = said;
    return status;
}

json ReadJson(const std::string& path) { return json::parse(test::ReadFile(path), nullptr, false); }

// The report fields a replay must reproduce.
void ExpectSameRun(const json& recorded, const json& replayed) {
    for (const char* key : {"scene", "level", "result", "points", "kills", "playerHealth", "gameSeconds", "frames", "seed"})
        EXPECT_EQ(recorded[key], replayed[key]) << key;
}

Options Replaying(const std::string& file, const std::string& report) {
    Options o;
    o.headless = true;
    o.replay = file;
    o.report = report;
    return o;
}

// The same file without any input: the run it gives shows that the input is what made the recorded one.
void WriteWithoutInput(const std::string& from, const std::string& to) {
    std::istringstream in(test::ReadFile(from));
    std::ofstream out(to);
    for (std::string line; std::getline(in, line);) {
        const json j = json::parse(line);
        if (j.contains("mechshiftReplay") || j.contains("end") || j.contains("dt") || j.contains("load")) out << line << "\n";
    }
}

TEST(Replay, ABotRunOfLevelOneReplaysHeadlessToTheSameReport) {
    TempDir dir;
    Options o;
    o.headless = true;
    o.bot = true;
    o.level = 1;
    o.record = dir / "bot.replay";
    o.report = dir / "recorded.json";
    ASSERT_EQ(RunApp(o), 0);
    const json recorded = ReadJson(dir / "recorded.json");
    ASSERT_TRUE(recorded.is_object());
    ASSERT_NE(recorded["result"], "none") << "the level should have ended";

    std::string err;
    ASSERT_EQ(RunApp(Replaying(dir / "bot.replay", dir / "replayed.json"), &err), 0) << err;
    EXPECT_EQ(err, "");  // not "did not end as recorded"
    ExpectSameRun(recorded, ReadJson(dir / "replayed.json"));

    // The autoplayer's taps and stick are in the file, and without them the run goes otherwise.
    const std::string text = test::ReadFile(dir / "bot.replay");
    EXPECT_NE(text.find("\"tap\":\"/HUD/StoryBox/ObjectiveScreen/NextButton\""), std::string::npos);
    WriteWithoutInput(dir / "bot.replay", dir / "idle.replay");
    ASSERT_EQ(RunApp(Replaying(dir / "idle.replay", dir / "idle.json"), &err), 0);
    EXPECT_NE(err.find("did not end as recorded"), std::string::npos) << err;
    const json idle = ReadJson(dir / "idle.json");
    bool differs = false;
    for (const char* key : {"result", "points", "kills", "playerHealth", "gameSeconds"}) differs |= idle[key] != recorded[key];
    EXPECT_TRUE(differs) << idle.dump();
}

struct Foreign {
    const char* name;
    const char* key;    // the header field changed
    const char* value;
    const char* says;
};
const Foreign kForeign[] = {
    {"OtherData", "data", "fnv1a64:0000000000000000", "recorded with other game data"},
    {"OtherProgram", "program", "mechshift 0.0.1", "recorded by mechshift 0.0.1"},
};

class ReplayRefused : public testing::TestWithParam<Foreign> {};

TEST_P(ReplayRefused, WithOneLineAndStatusTwo) {
    const Foreign& c = GetParam();
    TempDir dir;
    Options o;
    o.headless = true;
    o.level = 1;
    o.seconds = 0.5;
    o.record = dir / "short.replay";
    ASSERT_EQ(RunApp(o), 0);
    std::istringstream in(test::ReadFile(dir / "short.replay"));
    std::string header, rest, line;
    std::getline(in, header);
    while (std::getline(in, line)) rest += line + "\n";
    json h = json::parse(header);
    h[c.key] = c.value;
    test::WriteFile(dir / "foreign.replay", h.dump() + "\n" + rest);

    std::string err;
    EXPECT_EQ(RunApp(Replaying(dir / "foreign.replay", dir / "r.json"), &err), 2);
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(std::filesystem::exists(dir / "r.json"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplayRefused, testing::ValuesIn(kForeign), test::CaseName());

// A deliberate fault in a child process: the replay of the run so far is on disk, whole and marked
// with the signal, and it reaches the frame the fault came in.
TEST(ReplayDeathTest, ACrashLeavesTheReplayOfTheRunSoFar) {
    TempDir dir;
    const std::string path = dir / "crash.replay";
    EXPECT_EXIT(
        {
            Log::SetStderr(false);
            SessionConfig config;
            config.dataDir = dir.Path();
            config.gameData = MECHSHIFT_TEST_DATA_DIR;
            config.lockstepLoadFrames = kHeadlessLoadFrames;
            GameSession session(config);
            Replay start;
            start.program = ReplayFile::ProgramVersion();
            start.data = ReplayFile::HashData(MECHSHIFT_TEST_DATA_DIR);
            start.scene = "GamePlay";
            ReplayRecorder recorder(session.engine(), start, &session.scenes());
            recorder.SaveOnCrash(path);
            const std::string scene = "GamePlay";
            std::string error;
            if (!session.Start(&scene, error)) std::exit(3);
            for (int i = 0; i < 30; ++i) {
                recorder.BeginFrame(1.0 / 60.0);
                if (i == 12) Input::SetAxis("Vertical", 1.0f);
                session.Frame(1.0 / 60.0);
                recorder.EndFrame();
            }
            recorder.BeginFrame(1.0 / 60.0);
            std::abort();
        },
        testing::KilledBySignal(SIGABRT), "crash replay saved to .*crash.replay");
    Replay r;
    std::string error;
    ASSERT_TRUE(ReplayFile::Read(path, r, error)) << error;
    EXPECT_EQ(r.frames, 31);
    EXPECT_EQ(r.cause, "crash (signal " + std::to_string(SIGABRT) + ")");
    EXPECT_EQ(r.scene, "GamePlay");
    bool axis = false;
    for (const ReplayEvent& e : r.events) axis |= e.kind == ReplayEvent::Kind::Axis && e.frame == 12 && e.value == 1.0;
    EXPECT_TRUE(axis);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// ---- a windowed run, worked by mouse and keys, replayed headless ----

class WindowReplay : public testing::Test {
protected:
    void SetUp() override {
        if (!gfx::Window::DisplayAvailable()) GTEST_SKIP() << "no display";
    }
    void TearDown() override { SDL_Quit(); }

    static void Key(SDL_Scancode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = key;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void Mouse(bool down, float x, float y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(y);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // The centre of the object's widget in window coordinates, as the HUD laid it out.
    static bool CentreOf(ViewSystem& view, const GameObject* object, float& x, float& y) {
        for (const HudWidget& w : view.Hud().widgets)
            if (w.object == object) {
                const gfx::Window& win = *view.GetWindow();
                x = (w.rect.x + w.rect.w * 0.5f) * static_cast<float>(win.Width()) / static_cast<float>(win.DrawableWidth());
                y = (w.rect.y + w.rect.h * 0.5f) * static_cast<float>(win.Height()) / static_cast<float>(win.DrawableHeight());
                return true;
            }
        return false;
    }
};

// Walking on W, a mouse click on the pause button and Escape to resume: the pause shows in the game
// clock, so the replay reaches the same report only if the click and the keys came back on their frames.
// The window's frame steps are the real ones, uneven, and the replay keeps them.
TEST_F(WindowReplay, MouseAndKeysReplayHeadlessToTheSameReport) {
    TempDir dir;
    Log::SetStderr(false);
    {
        SessionConfig config;
        config.seed = 5;
        config.dataDir = dir / "player";
        config.gameData = MECHSHIFT_TEST_DATA_DIR;
        GameSession session(config);
        session.services().prefs.WriteInt("Story", 1);
        session.services().prefs.WriteInt("CurrentLevel", 0);
        std::string error;
        // The driver and the display keep state for the process from the window's first frames on.
        if (__lsan_disable) __lsan_disable();
        struct Enable {
            ~Enable() {
                if (__lsan_enable) __lsan_enable();
            }
        } enable;
        ASSERT_TRUE(session.OpenWindow(error)) << error;
        Replay start;
        start.program = ReplayFile::ProgramVersion();
        start.data = ReplayFile::HashData(MECHSHIFT_TEST_DATA_DIR);
        start.seed = config.seed;
        start.scene = "GamePlay";
        for (const auto& [key, value] : session.services().prefs.Values()) start.prefs[key] = value;
        Input::Reset();
        ReplayRecorder recorder(session.engine(), start, &session.scenes());
        ASSERT_TRUE(session.Start(&start.scene, error)) << error;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ViewSystem& view = *session.view();
        const Scene* scene = nullptr;
        long long frames = 0;
        auto frame = [&] {
            const double dt = view.FrameSeconds();
            recorder.BeginFrame(dt);
            session.Frame(dt);
            recorder.EndFrame();
            ++frames;
            scene = session.engine().ActiveScene();
        };
        // Until the level has started and shows its controls.
        for (int i = 0; i < 3000; ++i) {
            frame();
            const GameObject* panel = scene->FindByPath("/HUD/RobotControls");
            if (panel && panel->activeInHierarchy()) break;
        }
        const GameObject* pause = scene->FindByPath("/HUD/GeneralUI/PauseButton");
        float x = 0, y = 0;
        ASSERT_TRUE(CentreOf(view, pause, x, y)) << "the level did not start";
        Key(SDL_SCANCODE_W, true);
        for (int i = 0; i < 40; ++i) frame();
        Key(SDL_SCANCODE_W, false);
        Mouse(true, x, y);
        for (int i = 0; i < 3; ++i) frame();
        Mouse(false, x, y);
        for (int i = 0; i < 3; ++i) frame();
        ASSERT_EQ(session.engine().Clock().timeScale(), 0.0f) << "the click did not pause";
        for (int i = 0; i < 30; ++i) frame();
        Key(SDL_SCANCODE_ESCAPE, true);
        for (int i = 0; i < 3; ++i) frame();
        Key(SDL_SCANCODE_ESCAPE, false);
        for (int i = 0; i < 30; ++i) frame();
        ASSERT_GT(session.engine().Clock().timeScale(), 0.0f) << "Escape did not resume";
        const json report = json::parse(RunReport::Collect(session, frames, 1.0).ToJson());
        json kept = report;
        kept.erase("wallSeconds");
        kept.erase("simSpeed");
        std::string why;
        ASSERT_TRUE(recorder.Save(dir / "window.replay", "", 0, kept, why)) << why;
        test::WriteFile(dir / "recorded.json", report.dump());
    }
    SDL_Quit();
    std::string err;
    ASSERT_EQ(RunApp(Replaying(dir / "window.replay", dir / "replayed.json"), &err), 0) << err;
    EXPECT_EQ(err, "");
    ExpectSameRun(ReadJson(dir / "recorded.json"), ReadJson(dir / "replayed.json"));
    const std::string text = test::ReadFile(dir / "window.replay");
    EXPECT_NE(text.find("\"press\":\"/HUD/GeneralUI/PauseButton\""), std::string::npos);
    EXPECT_NE(text.find("\"axis\":\"Vertical\",\"value\":1.0"), std::string::npos);
}

}  // namespace
}  // namespace ms
