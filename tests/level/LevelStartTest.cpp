/*
 * Follows the start of a level on the game clock, from the first frame through the story box or
 * the intro scenes to the running countdown. Setup values and stored preferences are chosen before
 * the first frame, since they decide which path is taken. Waits are checked with some slack,
 * because they can end only on a frame, and two tests set the time scale to zero to show that the
 * waits follow game time.
 */
#include <set>

#include "LevelFixture.h"

namespace ms::leveltest {
namespace {

// Visibility is carried by the Image components, both of which must be enabled; the joystick
// object itself is expected to stay active.
bool JoystickShown(const LevelRun& run) {
    return run.ui->joyStick->GetComponent<Image>()->IsEnabled() && run.ui->joyStick1->GetComponent<Image>()->IsEnabled();
}

TEST(LevelStart, BeforeTheFirstFrameAndAtTheStart) {
    LevelRun run;
    run.Frames(1);
    for (const Ref<GameObject>& panel : run.ui->Controls) EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(run.ui->joyStick->GetComponent<Image>()->IsEnabled());
    EXPECT_FALSE(run.ui->joyStick1->GetComponent<Image>()->IsEnabled());
    EXPECT_TRUE(run.ui->joyStick->activeSelf());
    EXPECT_EQ(run.gm->activePlayer.Get(), run.robot);
    EXPECT_EQ(run.gm->randomPoints, std::vector<int>(5, 0));
    EXPECT_EQ(run.gm->spawnedEnemy.size(), 5u);
    EXPECT_NEAR(run.robot->transform().position().z, -50.0f, 1e-4);
    EXPECT_NEAR(run.robot->transform().eulerAngles().y, 90.0f, 1e-3);  // only the position is taken

    // With the frame above this comes to just under 1 s, so the start must fall inside the 0.1 s
    // allowed next.
    run.RunFor(0.95);
    EXPECT_FALSE(run.Started());
    EXPECT_FALSE(run.levels[0]->activeSelf());
    ASSERT_TRUE(run.RunToLevelStart(0.1));
    EXPECT_TRUE(run.levels[0]->activeSelf());
    EXPECT_EQ(run.gm->levelStats.Get(), run.levels[0]->GetComponent<LevelStats>());
    EXPECT_EQ(run.Events("Level 0 Start"), 1u);
    // Start-up overwrites what the fixture put in: 2 becomes 5 here, and the health slider's
    // maximum goes from 1000 to 100.
    EXPECT_EQ(run.gm->enemyCounter, 5);
    EXPECT_FLOAT_EQ(run.gm->targetTime, 120.0f);
    EXPECT_FLOAT_EQ(run.timer->timeSlider->maxValue(), 120.0f);
    EXPECT_FLOAT_EQ(run.gm->HealthSlider->maxValue(), 100.0f);
    EXPECT_FLOAT_EQ(run.ui->XP->maxValue(), 5000.0f);
    EXPECT_FLOAT_EQ(run.ui->levelPoints->maxValue(), 100.0f);
    EXPECT_FLOAT_EQ(run.ui->powerBar->maxValue(), 4.0f);
    EXPECT_TRUE(run.ui->Controls[0]->activeSelf());
    EXPECT_FALSE(run.ui->Controls[1]->activeSelf());
    EXPECT_TRUE(JoystickShown(run));
    EXPECT_TRUE(run.ui->GeneralUI->activeSelf());
    EXPECT_TRUE(run.ui->MiniMap->activeSelf());
    EXPECT_TRUE(run.ui->StartingLevelBox->activeSelf());
    EXPECT_EQ(run.LogCount("A"), 1u);
    EXPECT_EQ(run.LogCount("0"), 1u);
    EXPECT_EQ(run.LogCount("120"), 1u);
    EXPECT_EQ(run.LogCount("B"), 0u);
    EXPECT_FALSE(run.levels[0]->transform().GetChild(0)->gameObject().activeSelf());  // intro root untouched
}

TEST(LevelStart, PlaysTheStoredLevelAndReportsItsIndex) {
    RunSetup setup;
    setup.levels = {LevelSetup{60.0f, 10, {}}, LevelSetup{90.5f, 20, {}}};
    LevelRun run(setup);
    // The stored number counts from 0, so 1 picks the second level and also appears unchanged in
    // the event name.
    run.SetPref("CurrentLevel", 1);
    ASSERT_TRUE(run.RunToLevelStart());
    EXPECT_FALSE(run.levels[0]->activeSelf());
    EXPECT_TRUE(run.levels[1]->activeSelf());
    EXPECT_EQ(run.gm->levelNo, 1);
    EXPECT_EQ(run.Events("Level 1 Start"), 1u);
    EXPECT_EQ(run.LogCount("90.5"), 1u);
}

TEST(LevelStart, AnyStartPointCanBeDrawnTheLastIncluded) {
    struct Case {
        int startPoints;
        std::set<int> allowed;
    };
    for (const Case& c : {Case{1, {0}}, Case{3, {0, 1, 2}}}) {
        SCOPED_TRACE(c.startPoints);
        std::set<int> seen;
        // The seeds are fixed, so the outcome repeats. With three points drawn evenly, the chance
        // that 20 draws miss one of them is about 0.1 percent.
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            RunSetup setup;
            setup.seed = seed;
            setup.startPoints = c.startPoints;
            LevelRun run(setup);
            run.Frames(1);
            seen.insert(static_cast<int>(std::lround(run.robot->transform().position().x)));
        }
        EXPECT_EQ(seen, c.allowed);
    }
}

TEST(LevelStart, BannerShowsForThreeSecondsOfGameTime) {
    LevelRun run;
    ASSERT_TRUE(run.RunToLevelStart());
    run.RunFor(1.0);
    // The 600 frames would be 10 s at normal speed but must not count at scale zero, so the later
    // banner checks fall at 1 + 1.9 = 2.9 s and at 3.05 s.
    Time::SetTimeScale(0.0f);
    run.Frames(600);
    EXPECT_TRUE(run.ui->StartingLevelBox->activeSelf());
    Time::SetTimeScale(1.0f);
    run.RunFor(1.9);
    EXPECT_TRUE(run.ui->StartingLevelBox->activeSelf());
    run.RunFor(0.15);
    EXPECT_FALSE(run.ui->StartingLevelBox->activeSelf());
}

TEST(Intro, ShowsOneSceneAtATimeThenStarts) {
    RunSetup setup;
    setup.levels = {LevelSetup{120.0f, 100, {2.0f, 3.0f}}};
    LevelRun run(setup);
    GameObject& introRoot = run.levels[0]->transform().GetChild(0)->gameObject();
    ASSERT_TRUE(run.RunUntil(3.0, [&] { return introRoot.activeSelf(); }));
    const double startAnim = Time::time();
    EXPECT_EQ(run.LogCount("B"), 1u);
    EXPECT_EQ(run.LogCount("2"), 1u);
    bool secondShown = false;
    // The 6 s limit ends the loop if the level never starts; the scenes themselves take 2 + 3 = 5
    // s.
    while (!run.Started() && Time::time() < startAnim + 6.0) {
        const bool first = run.introScenes[0][0]->activeSelf();
        const bool second = run.introScenes[0][1]->activeSelf();
        EXPECT_FALSE(first && second);
        EXPECT_TRUE(introRoot.activeSelf());
        // Only the first scene's stretch is checked strictly; the frame of the change is left
        // open, and secondShown proves that the second one appeared.
        if (Time::time() < startAnim + 2.0) {
            EXPECT_TRUE(first);
        }
        secondShown |= second;
        run.Frames(1);
    }
    ASSERT_TRUE(run.Started());
    EXPECT_TRUE(secondShown);
    // Each wait ends on the first frame after its time, so the start lags by at most a frame per scene.
    EXPECT_GT(Time::time(), startAnim + 5.0);
    // Two scenes allow two late frames, about 0.033 s; the last term absorbs rounding.
    EXPECT_LE(Time::time(), startAnim + 5.0 + 2 * kFrame + 1e-6);
    EXPECT_FALSE(introRoot.activeSelf());
    EXPECT_FALSE(run.introScenes[0][1]->activeSelf());
}

// An empty list must cost no wait: the run stops at the first frame that shows the level active,
// and the countdown is already running.
TEST(Intro, AnEmptyIntroStartsInTheFrameOfStartAnim) {
    LevelRun run;
    ASSERT_TRUE(run.RunUntil(3.0, [&] { return run.levels[0]->activeSelf(); }));
    EXPECT_TRUE(run.Started());
}

// The story box: typed at 0.04 s per character, each with its sound, the continue button at the end.
TEST(StoryBox, FirstStartTypesTheStoryThenTheObjective) {
    RunSetup setup;
    setup.storySeen = false;
    setup.storyString = {"Hi!", "Go"};
    LevelRun run(setup);
    ASSERT_TRUE(run.RunUntil(1.1, [&] { return run.ui->StoryBox->activeSelf(); }));
    const double startUp = Time::time();
    EXPECT_NEAR(startUp, 1.0, 3 * kFrame);
    // Already written when the box opens, not once the story has been read.
    EXPECT_EQ(run.Pref("Story"), 1);
    EXPECT_FALSE(run.Started());

    const std::string story = "Hi!";
    std::size_t typed = 0;
    while (typed < story.size() && Time::time() < startUp + 1.0) {
        run.Frames(1);
        const std::string& text = run.ui->storyText->text;
        if (text.size() > typed) {
            ASSERT_EQ(text.size(), typed + 1);  // one character per step
            EXPECT_EQ(text, story.substr(0, text.size()));
            ++typed;
            // Character k comes after k waits of 0.04 s, each ending on the first frame past it.
            EXPECT_GT(Time::time(), startUp + 0.04 * static_cast<double>(typed) - 1e-6);
            // For the third character the window runs from 0.12 s to 0.17 s.
            EXPECT_LT(Time::time(), startUp + (0.04 + kFrame) * static_cast<double>(typed));
            EXPECT_EQ(run.audio.Count("type"), static_cast<int>(typed));
            EXPECT_FALSE(run.ui->next->activeSelf());
        }
    }
    ASSERT_EQ(typed, story.size());
    // One more wait of 0.04 s follows the last character before the button shows; with a frame of
    // lag that is 0.057 s.
    run.RunFor(0.07);
    EXPECT_TRUE(run.ui->next->activeSelf());

    // The first press clears the text and types the objective; two characters and the closing wait
    // take at most 0.17 s, within the 0.2 s run.
    run.ui->ObjectiveOky();
    EXPECT_EQ(run.ui->storyText->text, "");
    run.RunFor(0.2);
    EXPECT_EQ(run.ui->storyText->text, "Go");
    EXPECT_TRUE(run.ui->next->activeSelf());
    EXPECT_TRUE(run.ui->ObjectiveScreen->activeSelf());
    EXPECT_FALSE(run.Started());

    // The second press closes the screen and starts the level within the call, with no frame
    // between.
    run.ui->ObjectiveOky();
    EXPECT_FALSE(run.ui->ObjectiveScreen->activeSelf());
    EXPECT_TRUE(run.Started());
    EXPECT_EQ(run.Events("Level 0 Start"), 1u);
}

TEST(StoryBox, LaterStartsSkipTheBoxButStillTypeIntoIt) {
    LevelRun run;  // "Story" already 1
    ASSERT_TRUE(run.RunToLevelStart(1.1));
    run.RunFor(0.5);
    EXPECT_FALSE(run.ui->StoryBox->activeSelf());
    EXPECT_EQ(run.ui->storyText->text, "Hi!");
}

TEST(StoryBox, EdgeCasesOfTheTyping) {
    struct Case {
        const char* name;
        std::string story;
        double pressAfter;  // < 0: no press during the typing
        std::size_t finalLength;
    };
    // In the second case two characters are typed by 0.1 s and cleared by the press; the other
    // four then mix with the two of Go. Only the length is checked, not the order.
    const Case cases[] = {
        {"empty story shows the button after the first wait", "", -1, 0},
        // The story keeps appending after the box was cleared for the objective ("Go").
        {"continue while typing interleaves", "abcdef", 0.1, 4 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunSetup setup;
        setup.storySeen = false;
        setup.storyString = {c.story, "Go"};
        LevelRun run(setup);
        ASSERT_TRUE(run.RunUntil(1.1, [&] { return run.ui->StoryBox->activeSelf(); }));
        if (c.pressAfter >= 0) {
            run.RunFor(c.pressAfter);
            run.ui->ObjectiveOky();
        } else {
            run.RunFor(0.04 + 2 * kFrame);
            EXPECT_TRUE(run.ui->next->activeSelf());
        }
        run.RunFor(1.0);
        EXPECT_EQ(run.ui->storyText->text.size(), c.finalLength);
    }
}

TEST(StoryBox, PauseHaltsTheTyping) {
    RunSetup setup;
    setup.storySeen = false;
    setup.storyString = {"abcdefgh", "Go"};
    LevelRun run(setup);
    ASSERT_TRUE(run.RunUntil(1.1, [&] { return run.ui->StoryBox->activeSelf(); }));
    run.RunFor(0.1);
    Time::SetTimeScale(0.0f);
    const std::string held = run.ui->storyText->text;
    // At normal speed 120 frames are 2 s, far more than eight characters need, so unchanged text
    // shows that the wait stands still.
    run.Frames(120);
    EXPECT_EQ(run.ui->storyText->text, held);
    Time::SetTimeScale(1.0f);
    run.RunFor(1.0);
    EXPECT_EQ(run.ui->storyText->text, "abcdefgh");
}

}  // namespace
}  // namespace ms::leveltest
