#include "LevelFixture.h"

namespace ms::leveltest {
namespace {

TEST(LevelTimer, IsUntouchedBeforeItStartsHoweverLongTheIntro) {
    RunSetup setup;
    setup.levels = {LevelSetup{60.0f, 100, {5.0f}}};
    LevelRun run(setup);
    run.RunFor(5.0);
    EXPECT_TRUE(run.timer->stop);
    EXPECT_FLOAT_EQ(run.timer->timeLeft, 300.0f);
    EXPECT_FLOAT_EQ(run.timer->timeSlider->value(), 0.0f);
    EXPECT_FLOAT_EQ(run.timer->timeSlider->maxValue(), 1.0f);
    ASSERT_TRUE(run.RunToLevelStart(2.0));
    EXPECT_FLOAT_EQ(run.timer->timeSlider->maxValue(), 60.0f);
}

// Steps of 0.25 s are exact in binary, so the countdown meets zero exactly.
TEST(LevelTimer, ExactlyZeroIsInTimeBelowZeroLosesOnce) {
    LevelRun run;
    run.Frames(1);
    run.timer->StartTimer(0.5f);
    run.engine.Frame(0.25);
    run.engine.Frame(0.25);
    EXPECT_FLOAT_EQ(run.timer->timeLeft, 0.0f);
    EXPECT_FALSE(run.timer->stop);
    EXPECT_FALSE(run.ui->LoseDialouge->activeSelf());
    run.engine.Frame(0.25);
    EXPECT_TRUE(run.timer->stop);
    EXPECT_FLOAT_EQ(run.timer->timeLeft, -0.25f);
    EXPECT_FLOAT_EQ(run.timer->timeSlider->value(), run.timer->timeSlider->minValue());
    EXPECT_TRUE(run.ui->LoseDialouge->activeSelf());
    EXPECT_FALSE(run.gm->gameOver);  // a time-out is no death
    Time::SetTimeScale(1.0f);
    run.RunFor(2.0);
    EXPECT_EQ(run.Events("Level 0 lost"), 1u);
}

// At 60 frames a second a limit of N/60 s is lost on frame N + 1 after the level start: frame N
// leaves exactly nothing, however the steps round on the way.
TEST(LevelTimer, AFullLevelAtSixtyFramesASecondIsLostOnTheFrameAfterItsLimit) {
    for (const float limit : {60.0f, 180.0f}) {
        SCOPED_TRACE(limit);
        RunSetup setup;
        setup.wave = 0;
        setup.levels = {LevelSetup{limit, 100000, {}}};
        LevelRun run(setup);
        ASSERT_TRUE(run.RunToLevelStart());
        const int n = static_cast<int>(limit) * 60;
        run.Frames(n);
        EXPECT_FALSE(run.timer->stop);
        EXPECT_FALSE(run.ui->LoseDialouge->activeSelf());
        EXPECT_EQ(run.timer->timeLeft, 0.0f);
        run.Frames(1);
        EXPECT_TRUE(run.timer->stop);
        EXPECT_TRUE(run.ui->LoseDialouge->activeSelf());
        EXPECT_LT(run.timer->timeLeft, 0.0f);
    }
}

TEST(LevelTimer, PauseAndTheWinScreenHoldIt) {
    for (const bool byWin : {false, true}) {
        SCOPED_TRACE(byWin ? "win screen" : "pause");
        LevelRun run;
        ASSERT_TRUE(run.RunToLevelStart());
        run.RunFor(1.0);
        if (byWin) {
            run.ui->GameOverUI(true);
        } else {
            Time::SetTimeScale(0.0f);
        }
        const float held = run.timer->timeLeft;
        run.Frames(50000);  // far beyond the limit in frame time
        EXPECT_FLOAT_EQ(run.timer->timeLeft, held);
        EXPECT_FALSE(run.ui->LoseDialouge->activeSelf());
        EXPECT_EQ(run.Events("Level 0 lost"), 0u);
    }
}

TEST(LevelTimer, ATimeOutBeforeADueWinLoses) {
    RunSetup setup;
    setup.levels = {LevelSetup{2.0f, 100, {}}};
    LevelRun run(setup);
    ASSERT_TRUE(run.RunToLevelStart());
    run.RunFor(0.5);
    run.ui->AddToReward(100, 1);  // the win falls due 3.5 s later, after the time-out
    ASSERT_TRUE(run.RunUntil(2.0, [&] { return run.ui->LoseDialouge->activeSelf(); }));
    Time::SetTimeScale(1.0f);
    run.RunFor(4.0);
    EXPECT_FALSE(run.ui->WinDialouge->activeSelf());
    EXPECT_EQ(run.Events("Level 0 Won"), 0u);
    EXPECT_EQ(run.Events("Level 0 lost"), 1u);
    EXPECT_EQ(run.Pref("LevelPoints"), 0);
}

}  // namespace
}  // namespace ms::leveltest
