/*
 * Tests what the UI object does with progress: it grants powers at a level start, adds up rewards,
 * and gives a win or a loss with what that stores. Some tests go through a real level start;
 * others run one frame, plant the stored values and call CheckPowers or GameOverUI directly. In
 * both styles the stored values must be in place before the call that reads them. Highlights,
 * labels and results are delayed calls, so the tests move game time to either side of the moment
 * they fall due.
 */
#include <map>

#include "LevelFixture.h"

namespace ms::leveltest {
namespace {

// The highlight is the first child of the power button, so a button prefab with another child in
// front of it would make this read the wrong object.
bool Highlight(const LevelRun& run, int button) {
    return run.ui->powerButtons[static_cast<std::size_t>(button)]->transform().GetChild(0)->gameObject().activeSelf();
}

TEST(Powers, ALevelStartGrantsAtMostOnePowerAndShowsItsHighlightOnce) {
    struct Case {
        const char* name;
        int level;
        std::map<std::string, int> before;
        // Holds only the keys worth checking for the case; a key left out here is not compared.
        std::map<std::string, int> after;
        std::vector<bool> highlights;  // power buttons 0..3 right after CheckPowers
        const char* logLine;           // nullptr: none expected
    };
    // A grant sets the power's key to 1 and raises the strength by one, and a power already held
    // raises nothing: level 7 with power 2 keeps strength 3 and does not move on to power 3.
    // Levels passed over are not made up for, so level 12 grants power 3 and leaves power 2 at 0.
    // The highlight depends on the UnlockAnim key, which is why the second visit to level 2 shows
    // none.
    const Case cases[] = {
        {"level 2 grants power 0", 2, {}, {{"RobPower0", 1}, {"RoboStrength", 1}, {"UnlockAnim0", 1}},
         {true, false, false, false}, "UnlockAnim0"},
        {"level 2 a second time changes nothing", 2, {{"RobPower0", 1}, {"RoboStrength", 1}, {"UnlockAnim0", 1}},
         {{"RobPower0", 1}, {"RoboStrength", 1}, {"UnlockAnim0", 1}}, {false, false, false, false}, "UnlockAnim0"},
        {"level 4 grants power 1", 4, {}, {{"RobPower1", 1}, {"RoboStrength", 1}, {"UnlockAnim1", 1}},
         {false, true, false, false}, "4"},
        {"level 6 grants power 2", 6, {}, {{"RobPower2", 1}, {"RoboStrength", 1}}, {false, false, false, false},
         nullptr},
        {"level 7 after level 6's grant", 7, {{"RobPower2", 1}, {"RoboStrength", 3}},
         {{"RobPower2", 1}, {"RobPower3", 0}, {"RoboStrength", 3}}, {false, false, false, false}, nullptr},
        {"level 12 grants power 3 only", 12, {}, {{"RobPower2", 0}, {"RobPower3", 1}, {"RoboStrength", 1}},
         {false, false, false, false}, nullptr},
        {"a stored strength past 4 stays at 4", 9, {{"RoboStrength", 2147483647}},
         {{"RobPower3", 1}, {"RoboStrength", 4}}, {false, false, false, false}, nullptr},
        {"level 0 grants nothing", 0, {}, {{"RobPower0", 0}, {"RoboStrength", 0}}, {false, false, false, false},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelRun run;
        run.Frames(1);
        run.SetPref("CurrentLevel", c.level);
        for (const auto& [key, value] : c.before) run.SetPref(key.c_str(), value);
        run.ui->CheckPowers();
        for (const auto& [key, value] : c.after) EXPECT_EQ(run.Pref(key.c_str()), value) << key;
        for (int b = 0; b < 4; ++b) EXPECT_EQ(Highlight(run, b), c.highlights[static_cast<std::size_t>(b)]) << b;
        if (c.logLine) {
            // The line is expected on the second visit to level 2 as well, although nothing is
            // granted or highlighted then.
            EXPECT_EQ(run.LogCount(c.logLine), 1u);
        }
    }
}

TEST(Powers, HighlightsAndUnlockPicturesGoFiveSecondsLaterExceptTheFourth) {
    LevelRun run;
    run.Frames(1);
    run.SetPref("CurrentLevel", 2);
    // Level 2 grants power 0 only, so the fourth highlight is lit by hand to show that the
    // clean-up passes it by.
    run.ui->powerButtons[3]->transform().GetChild(0)->gameObject().SetActive(true);
    run.ui->CheckPowers();
    // The checks at 4.9 s and 5.1 s enclose the five seconds.
    run.RunFor(4.9);
    EXPECT_TRUE(Highlight(run, 0));
    EXPECT_TRUE(run.ui->unlockImages[0]->activeSelf());
    run.RunFor(0.2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Highlight(run, i));
        EXPECT_FALSE(run.ui->unlockImages[static_cast<std::size_t>(i)]->activeSelf());
    }
    EXPECT_TRUE(Highlight(run, 3));
}

TEST(Powers, AGrantAtTheLevelStartIsOnThePowerBar) {
    RunSetup setup;
    // Three levels, so that index 2 exists to be started.
    setup.levels = {LevelSetup{}, LevelSetup{}, LevelSetup{}};
    LevelRun run(setup);
    run.SetPref("CurrentLevel", 2);
    run.SetPref("RoboStrength", 2);
    run.SetPref("LevelPoints", 340);
    ASSERT_TRUE(run.RunToLevelStart());
    EXPECT_EQ(run.Pref("RoboStrength"), 3);
    // The bar shows 3, the stored 2 plus this start's grant, so the grant has to be made before
    // the bar is filled. A bar filled first would still show 2.
    EXPECT_FLOAT_EQ(run.ui->powerBar->value(), 3.0f);
    EXPECT_FLOAT_EQ(run.ui->XP->value(), 340.0f);
    // The XP bar carries the stored total of 340, while this one counts the points of the current
    // level and starts from 0.
    EXPECT_FLOAT_EQ(run.ui->levelPoints->value(), 0.0f);
    EXPECT_EQ(run.Events("Level 2 Start"), 1u);
}

// The target reached, then the player's death: whichever result call comes first decides.
TEST(Results, WinAndLossRaceEachOther) {
    struct Case {
        const char* name;
        double deathAfter;
        bool won;
        double resultAfter;  // seconds after the reward that reached the target
    };
    // The win falls due 3.5 s after the reward, the loss 2.5 s after the death. A death at 0.5 s
    // gives a loss at 3.0 s, ahead of the win; a death at 1.5 s would give one at 4.0 s, after the
    // win has been shown.
    const Case cases[] = {
        {"death 0.5 s later loses", 0.5, false, 3.0},
        {"death 1.5 s later comes too late", 1.5, true, 3.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelRun run;
        ASSERT_TRUE(run.RunToLevelStart());
        const double reached = Time::time();
        run.ui->AddToReward(100, 2);
        run.RunFor(c.deathAfter);
        run.gm->ReducePlayerHealth(500.0f);
        ASSERT_TRUE(run.RunUntil(5.0, [&] { return run.ui->WinDialouge->activeSelf() || run.ui->LoseDialouge->activeSelf(); }));
        // Time moves in whole frames, so the result may come a few frames off the exact moment.
        EXPECT_NEAR(Time::time() - reached, c.resultAfter, 3 * kFrame);
        EXPECT_EQ(run.ui->WinDialouge->activeSelf(), c.won);
        // A result stops game time. Delayed calls stand still with it, so the scale must go back
        // to 1 before the later call can fall due.
        EXPECT_EQ(Time::timeScale(), 0.0f);

        // Let the later call fall due: it finds the result given.
        Time::SetTimeScale(1.0f);
        run.RunFor(3.0);
        EXPECT_EQ(run.ui->WinDialouge->activeSelf(), c.won);
        EXPECT_EQ(run.ui->LoseDialouge->activeSelf(), !c.won);
        EXPECT_EQ(run.ui->levelWon, c.won);
        EXPECT_EQ(run.ui->levelLost, !c.won);
        EXPECT_EQ(run.Events("Level 0 Won"), c.won ? 1u : 0u);
        EXPECT_EQ(run.Events("Level 0 lost"), c.won ? 0u : 1u);
        EXPECT_EQ(run.audio.Count(c.won ? "win" : "lose"), 1);
        EXPECT_EQ(run.audio.Count(c.won ? "lose" : "win"), 0);
        // Only a win pays out: its 100 points are stored and level 1 is opened. After a loss both
        // keys are still 0.
        EXPECT_EQ(run.Pref("LevelPoints"), c.won ? 100 : 0);
        EXPECT_EQ(run.Pref("UnlockedLevels"), c.won ? 1 : 0);
    }
}

TEST(Results, AWinStoresThePointsAndOpensTheNextLevelOnlyOnce) {
    struct Case {
        const char* name;
        int current;
        int unlocked;
        int unlockedAfter;
        bool nextShown;
    };
    // Winning level 2 with 2 unlocked opens level 3. Winning level 1 with 3 unlocked must not
    // lower the value to 2, and level 19 has no successor, so the value stays and the Next button
    // is hidden.
    const Case cases[] = {
        {"the highest open level", 2, 2, 3, true},
        {"a replay of an older level", 1, 3, 3, true},
        {"the last level", 19, 19, 19, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelRun run;
        run.Frames(1);
        run.SetPref("CurrentLevel", c.current);
        run.SetPref("UnlockedLevels", c.unlocked);
        run.SetPref("LevelPoints", 50);
        // No level is started here, so the level number and the points of the level are set by
        // hand.
        run.gm->levelNo = c.current;
        run.ui->currentPoints = 70;
        run.ui->GameOverUI(true);
        EXPECT_EQ(run.Pref("LevelPoints"), 120);
        EXPECT_EQ(run.Pref("UnlockedLevels"), c.unlockedAfter);
        // A win opens the next level but does not select it; CurrentLevel still names the level
        // just played.
        EXPECT_EQ(run.Pref("CurrentLevel"), c.current);
        EXPECT_EQ(run.ui->Next->activeSelf(), c.nextShown);
        EXPECT_EQ(run.Events("Level " + std::to_string(c.current) + " Won"), 1u);
    }
}

TEST(Results, StoredPointsStopAtTheLargestValue) {
    LevelRun run;
    run.Frames(1);
    // 70 more points would pass the largest int by 65, so the stored total has to stop there
    // instead of wrapping to a negative number.
    run.SetPref("LevelPoints", 2147483647 - 5);
    run.ui->currentPoints = 70;
    run.ui->GameOverUI(true);
    EXPECT_EQ(run.Pref("LevelPoints"), 2147483647);
}

TEST(Rewards, EachRewardShowsItsLabelAndTheEarliestHideWins) {
    LevelRun run;
    ASSERT_TRUE(run.RunToLevelStart());
    run.ui->AddToReward(10, 1);
    Text* label = run.ui->inGameRewardTxt->GetComponent<Text>();
    EXPECT_EQ(label->text, "+ 10");
    EXPECT_TRUE(run.ui->inGameRewardTxt->activeSelf());
    EXPECT_FLOAT_EQ(run.ui->levelPoints->value(), 10.0f);
    run.RunFor(1.0);
    run.ui->AddToReward(20, 2);
    EXPECT_EQ(label->text, "+ 20");
    EXPECT_EQ(run.ui->currentPoints, 30);
    // The label is still there 1.45 s after the first reward and gone at 1.55 s. The hide that
    // takes it away belongs to the first reward, so the second text is seen for only about half a
    // second.
    run.RunFor(0.45);
    EXPECT_TRUE(run.ui->inGameRewardTxt->activeSelf());
    run.RunFor(0.1);
    EXPECT_FALSE(run.ui->inGameRewardTxt->activeSelf());
}

}  // namespace
}  // namespace ms::leveltest
