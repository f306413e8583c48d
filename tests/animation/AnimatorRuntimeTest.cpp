/*
 * Checks how an AnimatorRuntime moves between states: which transition is taken, when within a
 * step, where the leftover time goes and what Reset restores. The tests set parameters, pass time
 * through Update, then read the state names, normalized times and whatever reached the sink.
 * Setting a parameter does not move a state by itself, so an expected transition needs an update
 * first. The controller is shared, but the fixture gives each test its own runtime and a sink that
 * gathers events over all its steps.
 */
#include "platform/animation/AnimatorRuntime.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "AnimatorTestSupport.h"
#include "platform/core/Log.h"

namespace ms {
namespace {

class AnimatorRuntimeTest : public testing::Test {
protected:
    void Step(float dt) { anim.Update(dt, sink); }

    AnimatorRuntime anim{test::TestRobot()};
    test::RecordingSink sink;
};

TEST_F(AnimatorRuntimeTest, StartsInEntryStatesWithDefaults) {
    EXPECT_EQ(anim.LayerCount(), 2);
    EXPECT_EQ(anim.CurrentStateName(0), "Idle");
    EXPECT_EQ(anim.CurrentStateName(1), "Rest");
    EXPECT_EQ(anim.NormalizedTime(0), 0.0f);
    EXPECT_EQ(anim.GetLayerWeight(0), 1.0f);
    EXPECT_EQ(anim.GetLayerWeight(1), 0.0f);
    EXPECT_FALSE(anim.GetBool("Walk"));
    EXPECT_EQ(anim.GetFloat("Pace"), 1.0f);
    EXPECT_EQ(anim.GetInteger("Mode"), 0);
    EXPECT_EQ(anim.CurrentStateName(2), "");
}

TEST_F(AnimatorRuntimeTest, BoolTransitionsHappenAtOnceAndTheStepPlaysInTheNewState) {
    anim.SetBool("Walk", true);
    // The transition is taken before any time is spent, so the full 0.25 s plays in Walk and
    // reaches its Footstep at 0.25.
    Step(0.25f);
    EXPECT_EQ(anim.CurrentStateName(0), "Walk");
    EXPECT_FLOAT_EQ(anim.NormalizedTime(0), 0.25f);
    EXPECT_EQ(sink.Names(), std::vector<std::string>{"Footstep"});

    anim.SetBool("Walk", false);
    Step(0.25f);
    EXPECT_EQ(anim.CurrentStateName(0), "Idle");
    EXPECT_FLOAT_EQ(anim.NormalizedTime(0), 0.125f);  // 0.25 s of a 2 s clip
}

TEST_F(AnimatorRuntimeTest, FloatConditionsCompareStrictly) {
    struct Case {
        float walkToRun;  // Fwd while walking
        const char* afterWalk;
        float runToWalk;  // Fwd while running
        const char* afterRun;
    };
    // Walk to Run needs Fwd above 0.5 and Run to Walk needs it below, so exactly 0.5 keeps
    // whichever state is current. The first case never reaches Run, so its last two values go
    // unused.
    for (const Case& c : {Case{0.5f, "Walk", 0.5f, "Walk"}, Case{0.51f, "Run", 0.5f, "Run"},
                          Case{0.51f, "Run", 0.49f, "Walk"}}) {
        AnimatorRuntime a(test::TestRobot());
        a.SetBool("Walk", true);
        // Entering Walk needs an update of its own, since a layer takes at most one transition per
        // update.
        a.Update(0.1f, sink);
        a.SetFloat("Fwd", c.walkToRun);
        a.Update(0.1f, sink);
        EXPECT_EQ(a.CurrentStateName(0), c.afterWalk) << c.walkToRun;
        if (a.CurrentStateName(0) != "Run") continue;
        a.SetFloat("Fwd", c.runToWalk);
        a.Update(0.1f, sink);
        EXPECT_EQ(a.CurrentStateName(0), c.afterRun) << c.runToWalk;
    }
}

TEST_F(AnimatorRuntimeTest, IntConditionWithExitTimeWaitsForTheExitTime) {
    anim.SetInteger("Mode", 2);
    Step(0.25f);
    ASSERT_EQ(anim.CurrentStateName(0), "Turn");

    anim.SetInteger("Mode", 0);  // Turn -> Idle needs Mode != 2 and normalized time 0.5
    Step(0.125f);
    EXPECT_EQ(anim.CurrentStateName(0), "Turn");
    EXPECT_FLOAT_EQ(anim.NormalizedTime(0), 0.375f);

    Step(0.25f);  // reaches 0.5 after 0.125 s; the other 0.125 s plays in Idle
    EXPECT_EQ(anim.CurrentStateName(0), "Idle");
    EXPECT_FLOAT_EQ(anim.NormalizedTime(0), 0.0625f);
    // The turning adds up over three steps, 0.25 + 0.125 + 0.125 s; the part played in Idle adds
    // no yaw.
    EXPECT_FLOAT_EQ(sink.yaw, 45.0f);  // 0.5 s of turning at 90 degrees per second
}

TEST_F(AnimatorRuntimeTest, TakesAtMostOneTransitionPerLayerPerUpdate) {
    anim.SetBool("Walk", true);
    anim.SetFloat("Fwd", 0.9f);
    // Both conditions already hold, yet this update stops at Walk; Run has to wait for the next
    // one.
    Step(0.1f);
    EXPECT_EQ(anim.CurrentStateName(0), "Walk");
    Step(0.1f);
    EXPECT_EQ(anim.CurrentStateName(0), "Run");
}

TEST_F(AnimatorRuntimeTest, AnyStateTransitionComesFirstAndConsumesItsTrigger) {
    anim.SetBool("Walk", true);
    Step(0.1f);
    anim.SetBool("Walk", false);  // Walk -> Idle would hold as well
    anim.SetTrigger("Stomp");
    // The any-state transition is tried before Walk's own. Taking it clears the trigger, which
    // GetBool reads like a bool.
    Step(0.1f);
    EXPECT_EQ(anim.CurrentStateName(0), "Stomp");
    EXPECT_FALSE(anim.GetBool("Stomp"));
    EXPECT_EQ(sink.Names(), std::vector<std::string>{"StompStart"});
}

TEST_F(AnimatorRuntimeTest, TriggerWaitsWhileItsTransitionMayNotRestartTheState) {
    anim.SetTrigger("Stomp");
    Step(0.25f);
    ASSERT_EQ(anim.CurrentStateName(0), "Stomp");

    anim.SetTrigger("Stomp");  // the any-state transition may not restart Stomp
    Step(0.25f);
    EXPECT_EQ(anim.CurrentStateName(0), "Stomp");
    EXPECT_FLOAT_EQ(anim.NormalizedTime(0), 0.625f);
    EXPECT_TRUE(anim.GetBool("Stomp"));

    // 0.3 s finish the 0.8 s clip and 0.1 s plays in Idle. The waiting trigger could start Stomp
    // again from there, but this update has used its one transition, so that happens in the next.
    Step(0.4f);  // Stomp ends and leaves by exit time, which uses no trigger
    EXPECT_EQ(anim.CurrentStateName(0), "Idle");
    EXPECT_TRUE(anim.GetBool("Stomp"));

    Step(0.1f);
    EXPECT_EQ(anim.CurrentStateName(0), "Stomp");
    EXPECT_FALSE(anim.GetBool("Stomp"));
    EXPECT_EQ(sink.Names(), (std::vector<std::string>{"StompStart", "StompHit", "StompEnd", "StompStart"}));
}

TEST_F(AnimatorRuntimeTest, ExitTimeTransitionHappensAtTheExitTimeAndPlaysTheRestInTheNextState) {
    anim.SetTrigger("Stomp");
    Step(0.5f);
    EXPECT_EQ(sink.Names(), (std::vector<std::string>{"StompStart", "StompHit"}));
    // StompEnd must still fire although its state is left within the same step. The 0.2 s over
    // Idle's 2 s clip gives the 0.1 below.
    Step(0.5f);  // exit time 1.0 = 0.8 s: 0.3 s more in Stomp, then 0.2 s of Idle
    EXPECT_EQ(anim.CurrentStateName(0), "Idle");
    EXPECT_FLOAT_EQ(anim.NormalizedTime(0), 0.1f);
    EXPECT_EQ(sink.Names(), (std::vector<std::string>{"StompStart", "StompHit", "StompEnd"}));
    EXPECT_EQ(sink.events[1].second, AnimationEventArg(2.5f));
    EXPECT_EQ(sink.events[2].second, AnimationEventArg(std::string("dust")));
}

TEST_F(AnimatorRuntimeTest, TriggerNoTransitionUsesStaysSetUntilReset) {
    anim.SetTrigger("Taunt");
    for (int i = 0; i < 3; ++i) Step(0.5f);
    EXPECT_TRUE(anim.GetBool("Taunt"));
    anim.ResetTrigger("Taunt");
    EXPECT_FALSE(anim.GetBool("Taunt"));
}

TEST_F(AnimatorRuntimeTest, TriggerCountCountsEverySetAndSurvivesReset) {
    // Three sets leave one pending trigger but count as three: the count is kept apart from the
    // flag, and neither use nor Reset lowers it. It belongs to the runtime and not to the shared
    // controller, so a new runtime starts at 0.
    for (int i = 0; i < 3; ++i) anim.SetTrigger("Taunt");
    anim.SetTrigger("Stomp");
    Step(0.1f);  // consumes Stomp; consuming does not uncount it
    anim.Reset();
    EXPECT_EQ(anim.TriggerCount("Taunt"), 3);
    EXPECT_EQ(anim.TriggerCount("Stomp"), 1);
    EXPECT_FALSE(anim.GetBool("Taunt"));
    EXPECT_EQ(AnimatorRuntime(test::TestRobot()).TriggerCount("Taunt"), 0);
}

TEST_F(AnimatorRuntimeTest, UnknownOrMistypedParameterIsLoggedOnceAndIgnored) {
    // Writes out repeats still held back from earlier logging, so that they do not land after
    // from. The second call does the same for this test's repeats and produces the last two
    // expected lines.
    Log::ReportRepeats();
    const std::size_t from = Log::LineCount();
    anim.SetBool("Jump", true);
    anim.SetBool("Jump", true);
    EXPECT_FALSE(anim.GetBool("Jump"));
    anim.SetFloat("Walk", 1.0f);
    anim.SetFloat("Walk", 1.0f);
    // A refused trigger is not counted, and asking for its count is logged as a mistake of its
    // own. Repeats are matched on the whole message, so SetBool and GetBool on Jump get a line
    // each.
    anim.SetTrigger("Walk");
    EXPECT_FALSE(anim.GetBool("Walk"));
    EXPECT_EQ(anim.TriggerCount("Walk"), 0);
    Log::ReportRepeats();
    EXPECT_EQ(
        Log::LinesSince(from),
        (std::vector<std::string>{
            "Animator TestRobot: no parameter named \"Jump\" (SetBool ignored)",
            "Animator TestRobot: no parameter named \"Jump\" (GetBool ignored)",
            "Animator TestRobot: parameter \"Walk\" is a bool, not a float (SetFloat ignored)",
            "Animator TestRobot: parameter \"Walk\" is a bool, not a trigger (SetTrigger ignored)",
            "Animator TestRobot: parameter \"Walk\" is a bool, not a trigger (TriggerCount ignored)",
            "Animator TestRobot: no parameter named \"Jump\" (SetBool ignored) (repeated 1 more time)",
            "Animator TestRobot: parameter \"Walk\" is a bool, not a float (SetFloat ignored) (repeated 1 more time)",
        }));
}

TEST_F(AnimatorRuntimeTest, LayerWeightIsClampedAndBadLayersIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values outside 0 to 1 go to the nearer end. NaN compares false with both ends and would pass
    // through a plain clamp, so it is listed with its own result, 0.
    for (const auto& [set, expected] : {std::pair{-1.0f, 0.0f}, {0.3f, 0.3f}, {2.0f, 1.0f}, {nan, 0.0f}}) {
        anim.SetLayerWeight(1, set);
        EXPECT_EQ(anim.GetLayerWeight(1), expected) << set;
    }
    anim.SetLayerWeight(5, 1.0f);
    EXPECT_EQ(anim.GetLayerWeight(5), 0.0f);
}

TEST_F(AnimatorRuntimeTest, ResetStartsOverFromTheEntryStates) {
    anim.SetBool("Walk", true);
    anim.SetFloat("Pace", 3.0f);
    anim.SetInteger("Mode", 1);
    anim.SetTrigger("Taunt");
    anim.SetLayerWeight(1, 1.0f);
    Step(0.3f);
    // Shows that both layers have left their entry states; otherwise the checks after Reset would
    // prove nothing.
    ASSERT_EQ(anim.CurrentStateName(0), "Walk");
    ASSERT_EQ(anim.CurrentStateName(1), "Wave");

    anim.Reset();
    EXPECT_EQ(anim.CurrentStateName(0), "Idle");
    EXPECT_EQ(anim.CurrentStateName(1), "Rest");
    EXPECT_EQ(anim.NormalizedTime(0), 0.0f);
    EXPECT_FALSE(anim.GetBool("Walk"));
    EXPECT_EQ(anim.GetFloat("Pace"), 1.0f);
    EXPECT_EQ(anim.GetInteger("Mode"), 0);
    EXPECT_FALSE(anim.GetBool("Taunt"));
    EXPECT_EQ(anim.GetLayerWeight(1), 0.0f);
}

// A handler that disables the animator mid-step: nothing after the reset may still play.
class ResettingSink : public test::RecordingSink {
public:
    explicit ResettingSink(AnimatorRuntime& a) : anim(a) {}
    void OnAnimationEvent(std::string_view name, const AnimationEventArg& arg) override {
        RecordingSink::OnAnimationEvent(name, arg);
        // Runs while this animator's Update is still on the call stack, so Update has to notice
        // the reset once the handler returns. The event is recorded first and so stays visible to
        // the test.
        if (name == "Footstep") anim.Reset();
    }
    AnimatorRuntime& anim;
};

TEST_F(AnimatorRuntimeTest, ResetFromAnEventHandlerEndsThatUpdate) {
    ResettingSink resetting(anim);
    anim.SetBool("Walk", true);
    anim.Update(0.8f, resetting);  // Footstep at 0.25 resets; the one at 0.75 must not fire
    EXPECT_EQ(resetting.Names(), std::vector<std::string>{"Footstep"});
    // Even the motion of the 0.25 s played before the reset goes unreported.
    EXPECT_EQ(resetting.rootMotionCalls, 0);
    EXPECT_EQ(anim.CurrentStateName(0), "Idle");
    EXPECT_EQ(anim.NormalizedTime(0), 0.0f);

    // Only the update that was reset is cut short. This one plays normally, 0.5 s of Idle's 2 s,
    // and does not return to Walk because Reset cleared the bool.
    anim.Update(0.5f, resetting);
    EXPECT_EQ(anim.NormalizedTime(0), 0.25f);
}

}  // namespace
}  // namespace ms
