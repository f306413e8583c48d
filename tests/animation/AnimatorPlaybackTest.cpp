// Clip playback: events, root motion and sampled poses.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AnimatorTestSupport.h"
#include "platform/animation/AnimatorRuntime.h"

namespace ms {
namespace {

void ExpectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Returns a pointer into poses, or null when nothing drives the part. The pointer is good only
// until the vector changes, so the tests look parts up again after each SamplePose.
const PartPose* Find(const std::vector<PartPose>& poses, std::string_view part) {
    for (const PartPose& p : poses)
        if (p.part == part) return &p;
    return nullptr;
}

class AnimatorPlaybackTest : public testing::Test {
protected:
    void Step(float dt) { anim.Update(dt, sink); }

    AnimatorRuntime anim{test::TestRobot()};
    test::RecordingSink sink;
};

TEST_F(AnimatorPlaybackTest, EventsFireAtTheirTimeOncePerLoop) {
    anim.SetBool("Walk", true);
    // Walk has Footstep 0 at 0.25 s and Footstep 1 at 0.75 s of a 1 s loop; two loops in 1/8 s steps.
    std::vector<std::pair<int, AnimationEventArg>> fired;
    // 1/8 is exact in binary, so steps land exactly on the event times. Step 2 runs from 0.125 to
    // 0.25 s and fires Footstep 0; step 3 starts at 0.25 and must not fire it again, so an event
    // on the border belongs to the step that ends there. The second loop repeats this 8 steps
    // later, at 10 and 14.
    for (int step = 1; step <= 16; ++step) {
        sink.Clear();
        Step(0.125f);
        for (const auto& [name, arg] : sink.events) {
            EXPECT_EQ(name, "Footstep");
            fired.emplace_back(step, arg);
        }
    }
    EXPECT_EQ(fired, (std::vector<std::pair<int, AnimationEventArg>>{{2, 0}, {6, 1}, {10, 0}, {14, 1}}));
}

TEST_F(AnimatorPlaybackTest, OneBigStepFiresEveryCrossedEventInOrder) {
    anim.SetBool("Walk", true);
    // The step crosses events at 0.25, 0.75, 1.25, 1.75 and 2.25 s and stops short of 2.75.
    // Normalized time counts whole loops and does not wrap, so it reads 2.6 and not 0.6.
    Step(2.6f);
    std::vector<AnimationEventArg> args;
    for (const auto& e : sink.events) args.push_back(e.second);
    EXPECT_EQ(args, (std::vector<AnimationEventArg>{0, 1, 0, 1, 0}));
    EXPECT_FLOAT_EQ(anim.NormalizedTime(0), 2.6f);
}

TEST_F(AnimatorPlaybackTest, NoTimeStepChangesAndFiresNothing) {
    anim.SetBool("Walk", true);
    anim.SetTrigger("Stomp");
    // Walk and Stomp are both pending, so a step that did run would leave Idle or use up the
    // trigger.
    for (const float dt : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) Step(dt);
    EXPECT_EQ(anim.CurrentStateName(0), "Idle");
    EXPECT_EQ(anim.NormalizedTime(0), 0.0f);
    EXPECT_TRUE(anim.GetBool("Stomp"));
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(sink.rootMotionCalls, 0);
}

TEST_F(AnimatorPlaybackTest, LayerWithZeroWeightStillFiresEvents) {
    anim.SetInteger("Mode", 1);
    // Mode 1 takes layer 1 from Rest to Wave. The weight scales what the layer adds to the pose,
    // not whether its events fire.
    Step(0.5f);
    EXPECT_EQ(anim.CurrentStateName(1), "Wave");
    EXPECT_EQ(anim.GetLayerWeight(1), 0.0f);
    EXPECT_EQ(sink.Names(), std::vector<std::string>{"WaveTop"});
}

TEST_F(AnimatorPlaybackTest, StateSpeedAndSpeedParameterScaleTime) {
    anim.SetBool("Walk", true);
    anim.SetFloat("Pace", 0.5f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(anim.NormalizedTime(0), 0.25f);
    EXPECT_EQ(sink.Names(), std::vector<std::string>{"Footstep"});

    anim.SetFloat("Pace", 0.0f);  // frozen: no time, no events
    Step(1.0f);
    EXPECT_FLOAT_EQ(anim.NormalizedTime(0), 0.25f);
    EXPECT_EQ(sink.events.size(), 1u);

    anim.SetFloat("Fwd", 1.0f);  // Run: the Walk clip at speed 2
    // Pace is still 0, so this also shows that a frozen Walk can be left and that Pace does not
    // slow Run: 0.25 s at speed 2 gives 0.5.
    Step(0.25f);
    ASSERT_EQ(anim.CurrentStateName(0), "Run");
    EXPECT_FLOAT_EQ(anim.NormalizedTime(0), 0.5f);
}

TEST_F(AnimatorPlaybackTest, RootMotionIsScaledByTheBaseLayerWeight) {
    anim.SetBool("Walk", true);
    Step(0.5f);
    ExpectNear(sink.position, {0, 0, 0.75f});
    anim.SetLayerWeight(0, 0.5f);
    // Walk moves 1.5 units per second: the first half second adds 0.75 and this one, at half
    // weight, adds 0.375, together 1.125.
    Step(0.5f);
    ExpectNear(sink.position, {0, 0, 1.125f});
    EXPECT_EQ(sink.rootMotionCalls, 2);

    anim.SetBool("Walk", false);  // Idle has no root motion
    // With no motion to report the sink is not called at all, not even with a zero delta.
    Step(0.5f);
    EXPECT_EQ(sink.rootMotionCalls, 2);
}

// A clip that plays once and then stays on its last frame.
std::unique_ptr<AnimatorController> OneShotController() {
    std::string error;
    auto controller = AnimatorController::Parse(nlohmann::json::parse(R"({
      "clips": [{"name": "Once", "duration": 1,
                 "events": [{"time": 1, "function": "Done"}],
                 "tracks": [{"part": "Lid", "keys": [{"time": 0, "rotation": [0, 0, 0]},
                                                     {"time": 1, "rotation": [90, 0, 0]}]}],
                 "rootMotion": {"velocity": [2, 0, 0], "yawSpeed": 10}}],
      "layers": [{"name": "Base", "states": [{"name": "Open", "clip": "Once"}]}]
    })"), "OneShot.json", &error);
    EXPECT_TRUE(controller) << error;
    return controller;
}

TEST(AnimatorOneShot, ClipThatDoesNotLoopStopsAtItsEnd) {
    const auto controller = OneShotController();
    AnimatorRuntime anim(*controller);
    test::RecordingSink sink;
    // The second step runs from 0.75 to 1.25 s and passes the end. Done fires there once, and only
    // 0.25 s of the step counts as motion, which makes 1 s in all: 2 units and 10 degrees.
    // Normalized time still runs on to 2.25.
    for (const float dt : {0.75f, 0.5f, 1.0f}) anim.Update(dt, sink);
    EXPECT_EQ(sink.Names(), std::vector<std::string>{"Done"});
    ExpectNear(sink.position, {2, 0, 0});  // moves only while the clip plays
    EXPECT_FLOAT_EQ(sink.yaw, 10.0f);
    EXPECT_FLOAT_EQ(anim.NormalizedTime(0), 2.25f);

    std::vector<PartPose> pose;
    anim.SamplePose(pose);
    ASSERT_EQ(pose.size(), 1u);
    ExpectNear(pose[0].localEulerDegrees, {90, 0, 0});
}

TEST(AnimatorScale, AScaleTrackGrowsAPartAndLeavesItsOtherChannelsAlone) {
    std::string error;
    const auto controller = AnimatorController::Parse(nlohmann::json::parse(R"({
      "clips": [{"name": "Grow", "duration": 2,
                 "tracks": [{"part": "Plate", "keys": [{"time": 0, "scale": [1, 1, 1]},
                                                       {"time": 2, "scale": [0, 3, 1]}]}]}],
      "layers": [{"name": "Base", "states": [{"name": "Grow", "clip": "Grow"}]}]
    })"), "Grow.json", &error);
    ASSERT_TRUE(controller) << error;
    AnimatorRuntime anim(*controller);
    test::RecordingSink sink;
    std::vector<PartPose> pose;
    // At 0.5 s the clip is a quarter through: x is 1 - 0.25 = 0.75 and y is 1 + 0.25 * 2 = 1.5.
    // The second step ends at 2.5 s, past the last key, so that key's values hold.
    for (const auto& [dt, scale] : {std::pair{0.5f, Vec3{0.75f, 1.5f, 1}}, {2.0f, Vec3{0, 3, 1}}}) {
        anim.Update(dt, sink);
        anim.SamplePose(pose);
        ASSERT_EQ(pose.size(), 1u);
        EXPECT_TRUE(pose[0].hasScale);
        EXPECT_FALSE(pose[0].hasPosition || pose[0].hasRotation);
        ExpectNear(pose[0].localScale, scale);
    }
}

TEST_F(AnimatorPlaybackTest, PoseInterpolatesBetweenKeysAndWrapsWithTheLoop) {
    // Idle: Body y goes 1 -> 1.1 -> 1 over its 2 s loop.
    std::vector<PartPose> pose;
    float time = 0;
    // The list holds absolute times, which until - time turns into steps. The last, 2.5 s, is 0.5
    // s into the second loop and must match the first. The size check in each round also shows
    // that SamplePose replaces what the reused vector held.
    for (const auto& [until, y] : {std::pair{0.5f, 1.05f}, {1.0f, 1.1f}, {1.5f, 1.05f}, {2.5f, 1.05f}}) {
        Step(until - time);
        time = until;
        anim.SamplePose(pose);
        ASSERT_EQ(pose.size(), 1u) << until;
        EXPECT_EQ(pose[0].part, "Body");
        EXPECT_TRUE(pose[0].hasPosition);
        EXPECT_FALSE(pose[0].hasRotation);
        ExpectNear(pose[0].localPosition, {0, y, 0});
    }
}

TEST_F(AnimatorPlaybackTest, HigherLayerBlendsOverLowerByItsWeight) {
    anim.SetBool("Walk", true);
    anim.SetInteger("Mode", 1);
    Step(0.5f);  // Walk at 0.5: ArmL (-30, 0, 0); Wave at 0.5: ArmL (0, 0, -150), Head (0, 20, 0)
    std::vector<PartPose> pose;

    anim.SamplePose(pose);  // Arms layer at weight 0 adds nothing
    EXPECT_EQ(Find(pose, "Head"), nullptr);
    ExpectNear(Find(pose, "Body/ArmL")->localEulerDegrees, {-30, 0, 0});

    // No time passes between the samples, so only the weight changes the result. At 0.5 the arm is
    // halfway between the layers: x is -30 * 0.5 = -15 and z is -150 * 0.5 = -75.
    anim.SetLayerWeight(1, 0.5f);
    anim.SamplePose(pose);
    ASSERT_EQ(pose.size(), 3u);
    ExpectNear(Find(pose, "Body/ArmL")->localEulerDegrees, {-15, 0, -75});
    ExpectNear(Find(pose, "Head")->localEulerDegrees, {0, 20, 0});  // only the upper layer drives it
    ExpectNear(Find(pose, "Body")->localPosition, {0, 1, 0});

    anim.SetLayerWeight(1, 1.0f);
    anim.SamplePose(pose);
    ExpectNear(Find(pose, "Body/ArmL")->localEulerDegrees, {0, 0, -150});
}

}  // namespace
}  // namespace ms
