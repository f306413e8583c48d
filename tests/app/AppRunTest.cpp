/*
 * Runs the game as a whole and checks what it leaves behind. The first part starts a GameSession
 * at different scenes and counts analytics events and log lines. The rest runs App with chosen
 * Options and looks at the exit status, the error text and the files on disk. Environment
 * variables decide which data and which progress store a run finds, so the tests set them before
 * the run starts and keep the guards alive until the checks are done.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CaseName.h"
#include "../services/ScopedEnv.h"
#include "ScenarioCounter.h"
#include "TempDir.h"
#include "app/App.h"
#include "app/GameSession.h"
#include "platform/core/Log.h"
#include "platform/render/Window.h"
#include "platform/services/PrefsStore.h"

namespace ms {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;

// ---- the analytics service at the start of a run ----

struct StartCase {
    const char* name;
    bool stockData;     // the game's data (build list: Splash ... GamePlay) or the test data (Tiny, Other)
    const char* scene;  // null: build index 0
    // Expected right after Start, before any frame. With the test data, Other is past the first
    // scene, so the program initialises the service. Tiny is the first scene, so the program
    // leaves it to a front end that here never does it. In the game's data the splash does it
    // itself.
    bool initialised;
};

class RunStart : public ::testing::TestWithParam<StartCase> {};

// The front end initialises analytics (the game's splash does, at creation); a run that starts past
// it gets it from the program, once.
TEST_P(RunStart, InitialisesAnalyticsOnlyWhenTheRunSkipsTheFrontEnd) {
    const StartCase& c = GetParam();
    RegisterComponent<test::Counter>();
    Log::SetStderr(false);
    TempDir dir;
    SessionConfig config;
    config.dataDir = dir.Path();
    config.gameData = c.stockData ? MECHSHIFT_TEST_DATA_DIR : std::string(MECHSHIFT_TEST_DIR) + "/app/data";
    GameSession session(config);
    // The log is shared by the whole program, so only lines from here on are counted. Taken before
    // Start so that an initialisation during the start is included.
    const std::size_t logStart = Log::LineCount();
    const std::string scene = c.scene ? c.scene : "";
    std::string error;
    ASSERT_TRUE(session.Start(c.scene ? &scene : nullptr, error)) << error;
    EXPECT_EQ(session.services().analytics.Initialized(), c.initialised);
    // Only the game's own data has the GamePlay scene loaded below.
    if (!c.stockData) return;

    // Through the level start and a reload: every event finds the service ready, initialised once.
    session.services().prefs.WriteInt("Story", 1);
    ASSERT_TRUE(session.LoadScene("GamePlay", error)) << error;
    // Stops at the first event, or after 600 frames, which is 10 s of game time; the bound turns a
    // missing event into a failed check instead of an endless loop.
    for (int i = 0; i < 10 * 60 && session.services().analytics.CountSince(0, "Level 0 Start") == 0; ++i) {
        session.Frame(1.0 / 60.0);
    }
    EXPECT_EQ(session.services().analytics.CountSince(0, "Level 0 Start"), 1u);
    EXPECT_EQ(Log::CountSince(logStart, "Analytics: warning: event 'Level 0 Start' sent before Initialize"), 0u);
    // Covers both Start and LoadScene, so a second initialisation by either path would make this
    // 2.
    EXPECT_EQ(Log::CountSince(logStart, "Analytics: initialised"), 1u);
}

INSTANTIATE_TEST_SUITE_P(App, RunStart,
                         ::testing::Values(StartCase{"GamePlayByName", true, "GamePlay", true},
                                           StartCase{"SplashOfTheGame", true, nullptr, true},
                                           StartCase{"BuildIndexZero", false, nullptr, false},
                                           StartCase{"FirstSceneByName", false, "Tiny", false},
                                           StartCase{"LaterScene", false, "Other", true}),
                         test::CaseName());

// ---- where a run keeps its progress ----

// A player's home with a progress store in it, and a temporary folder of its own for the run.
struct PlayerHome {
    PlayerHome()
        : home("HOME", root / "home"), xdg("XDG_DATA_HOME", root / "home/.data"), tmp("TMPDIR", root / "tmp"),
          data("MECHSHIFT_DATA", MECHSHIFT_TEST_DATA_DIR) {
        fs::create_directories(root / "tmp");
        PrefsStore store;
        store.Open(StoreDir());
        // Gives the store some content, so that a run which writes to it can be noticed by
        // comparing bytes.
        store.WriteInt("UnlockedLevels", 3);
    }
    static std::string StoreDir() { return PrefsStore::DefaultDataDir(); }
    std::string StoreBytes() const { return test::ReadFile(StoreDir() + "/" + PrefsStore::kFileName); }
    bool TmpEmpty() const { return fs::is_empty(root / "tmp"); }

    // Must stay above the ScopedEnv members: members are initialised in the order of declaration,
    // and the paths given to home, xdg and tmp are built from root.
    TempDir root;
    ScopedEnv home, xdg, tmp, data;
};

// Works on a copy of the options, so setting quiet does not reach the caller. Standard output is
// captured and dropped. gtest allows one capture per stream at a time, so callers may capture
// stderr around this call but not stdout.
int RunApp(Options options) {
    options.quiet = true;
    testing::internal::CaptureStdout();
    const int status = App(options).Run();
    testing::internal::GetCapturedStdout();
    return status;
}

// The autoplayer clicks the one-time story away and may open levels: none of it is the player's.
TEST(App, ABotRunAndTheDemoLeaveThePlayersStoreAlone) {
    // Both display variables are cleared so that the second case finds no display.
    // DisplayAvailable is still asked below, and the case is skipped if one can be reached anyway.
    const ScopedEnv noX("DISPLAY", std::nullopt);
    const ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
    struct Case {
        const char* name;
        bool headless;
    };
    for (const Case c : {Case{"--bot --headless --level 1", true}, Case{"demo without a display", false}}) {
        SCOPED_TRACE(c.name);
        if (!c.headless && gfx::Window::DisplayAvailable()) GTEST_SKIP() << "a display is reachable";
        PlayerHome player;
        const std::string before = player.StoreBytes();
        // An empty result would make the comparison after the run pass without proving anything.
        ASSERT_FALSE(before.empty());
        Options options;
        options.headless = c.headless;
        // One flag tells the two cases apart: true asks for a bot at level 1, while false sets
        // neither headless, bot nor level and leaves the choice to App.
        options.bot = c.headless;
        if (c.headless) options.level = 1;
        options.seconds = 3.0;
        EXPECT_EQ(RunApp(options), 0);
        EXPECT_EQ(player.StoreBytes(), before);
        EXPECT_FALSE(fs::exists(PlayerHome::StoreDir() + "/analytics.jsonl"));
        EXPECT_TRUE(player.TmpEmpty()) << "the throwaway folder is removed at exit";
    }
}

TEST(App, ABotRunWithADataDirKeepsItsProgressThere) {
    PlayerHome player;
    const std::string before = player.StoreBytes();
    Options options;
    options.headless = options.bot = true;
    options.level = 2;
    options.seconds = 3.0;
    options.dataDir = player.root / "chosen";
    EXPECT_EQ(RunApp(options), 0);
    EXPECT_EQ(player.StoreBytes(), before);
    PrefsStore chosen;
    chosen.Open(*options.dataDir);
    // The option counts levels from 1 and the store from 0, so level 2 is kept as 1.
    EXPECT_EQ(chosen.ReadInt("CurrentLevel"), 1);
    EXPECT_EQ(chosen.ReadInt("Story"), 1);
}

TEST(App, AGameDataFolderWithoutGameDataIsAnErrorNamingIt) {
    TempDir empty;
    // Tries a folder that exists but is empty, and one that does not exist. Both must fail with
    // status 2 instead of falling back to other data, which the missing store folder confirms.
    for (const std::string& folder : {empty.Path(), empty / "missing"}) {
        SCOPED_TRACE(folder);
        const ScopedEnv data("MECHSHIFT_DATA", folder);
        Options options;
        options.headless = true;
        options.seconds = 0.1;
        options.dataDir = empty / "store";
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunApp(options), 2);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("MECHSHIFT_DATA folder '" + folder + "'"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(empty / "store")) << "nothing runs on the stock data";
    }
}

// ---- output that did not reach its file ----

// Asked-for output that is missing is a failed run, said in one line even with --quiet.
TEST(App, AReportOrLogThatCannotBeWrittenEndsWithStatus2AndOneLine) {
    TempDir dir;
    // Points at valid game data, so that the output file is the only thing that can fail.
    const ScopedEnv data("MECHSHIFT_DATA", MECHSHIFT_TEST_DATA_DIR);
    struct Case {
        const char* name;
        std::string report;
        std::string log;
        const char* why;
    };
    // On Linux /dev/full can be opened but refuses each write, so the first case fails only when
    // data is written out. The other three already fail when the file is opened.
    const Case cases[] = {
        {"report to a full device", "/dev/full", "", "No space left on device"},
        {"report into a missing folder", dir / "missing/report.json", "", "No such file or directory"},
        {"report onto a folder", dir.Path(), "", "Is a directory"},
        {"log into a missing folder", "", dir / "missing/run.log", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options options;
        options.headless = true;
        options.seconds = 0.1;
        options.dataDir = dir / "store";
        // An empty path means the case does not ask for that output, so each case breaks just one
        // of the two.
        if (!c.report.empty()) options.report = c.report;
        if (!c.log.empty()) options.logFile = c.log;
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunApp(options), 2);
        const std::string err = testing::internal::GetCapturedStderr();
        // One newline means one line: the failure is neither silent under quiet, which RunApp
        // sets, nor reported twice.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("'" + (c.report.empty() ? c.log : c.report) + "'"), std::string::npos) << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
    }
}

}  // namespace
}  // namespace ms
