/*
 * Hits the player in a running level through ReducePlayerHealth and checks what follows: lower
 * health, a lower bar, a timed warning and, at zero or below, the death that leads to the lose
 * dialogue. Each run must reach the level start before the first hit. Delays are tested by running
 * game time to just before the expected moment and then just past it, so that an early or a late
 * change both fail.
 */
#include "LevelFixture.h"
#include "platform/physicscomp/CharacterController.h"

namespace ms::leveltest {
namespace {

int Deaths(const GameObject& form) { return form.GetComponent<Animator>()->TriggerCount("Death"); }

TEST(PlayerHealth, AHitLowersHealthMovesTheBarAndFlashesTheWarning) {
    LevelRun run;
    ASSERT_TRUE(run.RunToLevelStart());
    run.gm->ReducePlayerHealth(0.5f);
    EXPECT_FLOAT_EQ(run.gm->playerHealth, 99.5f);
    EXPECT_FLOAT_EQ(run.gm->HealthSlider->value(), 99.5f);
    EXPECT_TRUE(run.gm->warning->gameObject().activeSelf());
    EXPECT_FALSE(run.gm->gameOver);
}

TEST(PlayerHealth, TheWarningGoesTwoSecondsAfterTheEarliestPendingHit) {
    LevelRun run;
    ASSERT_TRUE(run.RunToLevelStart());
    run.gm->ReducePlayerHealth(1.0f);
    // The second hit lands at 1.5 s, while the first hit's hide is still pending. The checks then
    // fall at 1.95 s and 2.05 s after the first hit, so the second hit does not extend the
    // warning. The last run goes on to 4.05 s, past the 3.5 s at which the second hit's own hide
    // would fall.
    run.RunFor(1.5);
    run.gm->ReducePlayerHealth(1.0f);
    run.RunFor(0.45);
    EXPECT_TRUE(run.gm->warning->gameObject().activeSelf());
    run.RunFor(0.1);
    EXPECT_FALSE(run.gm->warning->gameObject().activeSelf());
    run.RunFor(2.0);
    EXPECT_FALSE(run.gm->warning->gameObject().activeSelf());
}

TEST(PlayerHealth, DeathOfEachForm) {
    enum class Form { Robot, Tiger, Bike };
    struct Case {
        const char* name;
        Form form;
        int deaths;
        std::size_t blasts;
    };
    const Case cases[] = {
        {"robot: death and an explosion", Form::Robot, 1, 1},
        {"tiger: death only", Form::Tiger, 1, 0},
        {"bike: neither controller, no death", Form::Bike, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelRun run;
        ASSERT_TRUE(run.RunToLevelStart());
        GameObject* form = run.robot;
        if (c.form != Form::Robot) {
            form = run.scene().CreateObject("OtherForm");
            form->AddComponent<Animator>()->controller = run.controller.get();
            if (c.form == Form::Tiger) {
                form->AddComponent<CharacterController>();
                form->AddComponent<TigerController>();
            }
            run.gm->activePlayer = form;
        }
        // Panels 1 and 2 are switched on by hand, because a panel that was already off could not
        // show whether the death hides it. Panels 0 and 1 go, panel 2 stays.
        run.ui->Controls[1]->SetActive(true);
        run.ui->Controls[2]->SetActive(true);

        run.gm->ReducePlayerHealth(100.0f);  // exactly to zero
        EXPECT_TRUE(run.gm->gameOver);
        EXPECT_FALSE(run.gm->deadOnce);
        EXPECT_EQ(Deaths(*form), c.deaths);
        EXPECT_EQ(run.Live("Blast").size(), c.blasts);
        EXPECT_FALSE(run.ui->Controls[0]->activeSelf());
        EXPECT_FALSE(run.ui->Controls[1]->activeSelf());
        EXPECT_TRUE(run.ui->Controls[2]->activeSelf());

        // Later hits still count but run no second death.
        run.RunFor(1.0);
        run.gm->ReducePlayerHealth(5.0f);
        // The slider stops at its minimum while playerHealth itself goes on to -5, so the two
        // differ from here on.
        EXPECT_FLOAT_EQ(run.gm->HealthSlider->value(), run.gm->HealthSlider->minValue());
        EXPECT_FLOAT_EQ(run.gm->playerHealth, -5.0f);
        EXPECT_TRUE(run.gm->warning->gameObject().activeSelf());
        EXPECT_EQ(Deaths(*form), c.deaths);
        EXPECT_EQ(run.Live("Blast").size(), c.blasts);

        run.RunFor(1.05);  // 2.05 s after the death
        EXPECT_TRUE(run.Live("Blast").empty());
        // This stops at 2.40 s after the death, so the lose dialogue has to appear between 2.40 s
        // and 2.55 s.
        run.RunFor(0.35);
        EXPECT_FALSE(run.ui->LoseDialouge->activeSelf());
        run.RunFor(0.15);  // 2.55 s
        EXPECT_TRUE(run.ui->LoseDialouge->activeSelf());
        EXPECT_EQ(run.Events("Level 0 lost"), 1u);
    }
}

TEST(PlayerHealth, AHitLeavingHealthAboveZeroIsNoDeath) {
    LevelRun run;
    ASSERT_TRUE(run.RunToLevelStart());
    // Leaves about 0.01 health, just on the living side of the boundary that the exact 100 in the
    // test above meets. The 3 s wait outlasts the time a lose dialogue takes to appear.
    run.gm->ReducePlayerHealth(99.99f);
    EXPECT_FALSE(run.gm->gameOver);
    run.RunFor(3.0);
    EXPECT_FALSE(run.ui->LoseDialouge->activeSelf());
}

}  // namespace
}  // namespace ms::leveltest
