// The autoplayer outside a level: the game's own front-end scenes, headless, as the program runs them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../services/ScopedEnv.h"
#include "BotFixture.h"
#include "CaseName.h"
#include "app/GameSession.h"
#include "bot/Autoplayer.h"
#include "level/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "ui/UIManager.h"

namespace ms::test {
namespace {

constexpr double kDt = 1.0 / 60.0;

// A session with the autoplayer that notes each scene it shows a frame of, and when.
struct FrontEndRun {
    FrontEndRun(const std::vector<std::pair<const char*, int>>& prefs, const char* firstScene) {
        Log::SetStderr(false);
        SessionConfig config;
        config.dataDir = dir / "data";
        config.gameData = MECHSHIFT_TEST_DATA_DIR;
        // Loads slower than the bot's look at a screen: a bot that pressed again while its load is
        // under way would show here.
        config.lockstepLoadFrames = 90;
        config.openAddresses = false;
        session = std::make_unique<GameSession>(config);
        for (const auto& [key, value] : prefs) session->services().prefs.WriteInt(key, value);
        const std::string scene = firstScene ? firstScene : "";
        std::string error;
        if (!session->Start(firstScene ? &scene : nullptr, error)) throw std::runtime_error(error);
        bot = std::make_unique<Autoplayer>(1);
        session->engine().AddSystem(bot.get());
    }
    ~FrontEndRun() { session->engine().RemoveSystem(bot.get()); }

    std::string SceneName() const { return session->engine().ActiveScene()->name(); }
    double GameTime() const { return session->engine().Clock().time(); }
    std::size_t Events(const char* name) const { return session->services().analytics.CountSince(0, name); }
    int Pref(const char* key) const { return session->services().prefs.ReadInt(key); }

    // Frames until `done` holds, at most `maxSeconds` of frame time; false if it never did.
    template <class F> bool Until(double maxSeconds, F&& done) {
        for (long long f = 0; f < static_cast<long long>(maxSeconds / kDt); ++f) {
            session->Frame(kDt);
            if (visited.empty() || visited.back() != SceneName()) {
                visited.push_back(SceneName());
                enteredAt.push_back(GameTime());
            }
            if (done()) return true;
        }
        return false;
    }
    bool UntilLevelStarts(double maxSeconds, int levelIndex) {
        const std::string event = "Level " + std::to_string(levelIndex) + " Start";
        const std::size_t before = Events(event.c_str());
        return Until(maxSeconds, [&] { return Events(event.c_str()) > before; });
    }

    TempDir dir;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<Autoplayer> bot;
    std::vector<std::string> visited;  // scenes in the order their frames were shown
    std::vector<double> enteredAt;     // game time of each one's first frame
};

struct ChainCase {
    const char* name;
    int isFirstTime;  // stored answer of the consent dialog before the start
    int frontEndTaps;  // an answered consent moves on by itself: nothing to press there
};
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class BotFrontEnd : public testing::TestWithParam<ChainCase> {};

// From the splash to level 1 by pressing what is on screen: each way on once (a second press would
// start a second load and send the screen's event again), the splash's wait in full, and the
// consent answered yes so that it is skipped from then on.
TEST_P(BotFrontEnd, GoesFromTheSplashToLevelOneThroughEveryScreen) {
    const ChainCase& c = GetParam();
    FrontEndRun run({{"IsFirstTime", c.isFirstTime}}, nullptr);
    ASSERT_TRUE(run.UntilLevelStarts(90, 0)) << "the level did not start; last scene " << run.SceneName();
    // The consent scene shows one frame even when it moves on at once.
    EXPECT_EQ(run.visited, (std::vector<std::string>{"Splash", "Consent", "MainMenu", "LevelSelection", "GamePlay"}));
    ASSERT_GE(run.enteredAt.size(), 2u);
    EXPECT_GE(run.enteredAt[1], 6.0 - 1e-6) << "the splash was left early";
    EXPECT_LT(run.enteredAt[1], 6.0 + 0.1);
    EXPECT_EQ(run.bot->FrontEndTaps(), c.frontEndTaps);
    EXPECT_EQ(run.Events("MainMenu"), 1u);
    EXPECT_EQ(run.Events("Level Selection"), 1u);
    EXPECT_EQ(run.Pref("IsFirstTime"), 1);
    EXPECT_EQ(run.Pref("CurrentLevel"), 0);
    ASSERT_TRUE(GameManager::instance);
    EXPECT_EQ(GameManager::instance->levelNo, 0);
    // And on into the fight: the story and objective screens are confirmed as before.
    EXPECT_EQ(run.bot->ConfirmTaps(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Bot, BotFrontEnd,
    testing::Values(ChainCase{"FreshStore", 0, 3}, ChainCase{"ConsentAnsweredBefore", 1, 2}),
    CaseName());

// The last level's win has no next level: the bot leaves by the menu, which keeps the result's time
// scale of 0, and picks level 1 again in the level selection.
TEST(BotFrontEnd, AfterTheLastLevelsWinGoesByTheMenuBackToLevelOne) {
    FrontEndRun run({{"Story", 1}, {"CurrentLevel", UIManager::kLastLevel}, {"UnlockedLevels", UIManager::kLastLevel}},
                    "GamePlay");
    ASSERT_TRUE(run.UntilLevelStarts(30, UIManager::kLastLevel));
    UIManager::instance->AddToReward(5000);
    ASSERT_TRUE(run.UntilLevelStarts(120, 0)) << "level 1 did not start; last scene " << run.SceneName();
    EXPECT_EQ(run.visited, (std::vector<std::string>{"GamePlay", "MainMenu", "LevelSelection", "GamePlay"}));
    EXPECT_EQ(run.bot->ResultTaps(), 1);
    EXPECT_EQ(run.bot->FrontEndTaps(), 2);
    EXPECT_EQ(run.Pref("CurrentLevel"), 0);
    EXPECT_EQ(run.Pref("UnlockedLevels"), UIManager::kLastLevel);
    // The menus did not move game time; the new level set it going again.
    EXPECT_EQ(run.enteredAt[1], run.enteredAt[2]);
    EXPECT_EQ(run.session->engine().Clock().timeScale(), 1.0f);
}

struct ReportCase {
    const char* name;
    bool demo;                 // a windowed start without a display: the demo, not --headless --bot
    std::optional<int> level;  // --level, or none: the run starts at the splash
    double seconds;
    const char* scene;
    nlohmann::json reportedLevel;
    bool hasHealth;
};
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class BotRunReport : public testing::TestWithParam<ReportCase> {};

// A bot run that starts at the splash reports the scene it ended in, and a level's numbers only from
// a level; frames and game seconds count the whole run, menus included. A level reports its own
// number from its first frame, before its set-up a second in. The demo skips the front end.
TEST_P(BotRunReport, ReportsTheLevelsNumbersNotTheMenus) {
    const ReportCase& c = GetParam();
    std::optional<ScopedEnv> noX, noWayland;
    if (c.demo) {
        noX.emplace("DISPLAY", std::nullopt);
        noWayland.emplace("WAYLAND_DISPLAY", std::nullopt);
    }
    TempDir dir;
    Options o;
    o.headless = !c.demo;
    o.bot = !c.demo;
    o.level = c.level;
    o.seconds = c.seconds;
    o.quiet = true;
    o.dataDir = dir / "data";
    o.report = dir / "report.json";
    ASSERT_EQ(App(o).Run(), 0);
    std::ifstream in(*o.report);
    const nlohmann::json r = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["scene"], c.scene);
    EXPECT_EQ(r["level"], c.reportedLevel);
    EXPECT_EQ(r["result"], "none");
    EXPECT_EQ(r["playerHealth"].is_null(), !c.hasHealth);
    EXPECT_EQ(r["frames"], std::llround(c.seconds * 60));
    EXPECT_NEAR(r["gameSeconds"].get<double>(), c.seconds, 1e-3);
    if (!c.hasHealth) { EXPECT_EQ(r["points"], 0); }
}

INSTANTIATE_TEST_SUITE_P(
    Bot, BotRunReport,
    testing::Values(ReportCase{"EndsOnTheSplash", false, std::nullopt, 3, "Splash", nullptr, false},
                    ReportCase{"EndsInTheLevelSelection", false, std::nullopt, 7.5, "LevelSelection", nullptr, false},
                    ReportCase{"EndsInLevelOneAfterTheMenus", false, std::nullopt, 12, "GamePlay", 1, true},
                    ReportCase{"EndsBeforeTheLevelsSetUp", false, 6, 0.5, "GamePlay", 6, true},
                    ReportCase{"DemoWithoutADisplayPlaysLevelOne", true, std::nullopt, 3, "GamePlay", 1, true}),
    CaseName());

}  // namespace
}  // namespace ms::test
