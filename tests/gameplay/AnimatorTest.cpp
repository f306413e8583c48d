/*
 * Steps an Animator through engine frames of 1/60 s and checks its clip events, parameters,
 * trigger counts, restart, root motion and part poses. AnimatorFixture builds a small Robot
 * hierarchy driven by an inline JSON controller; a test sets parameters, runs a number of frames,
 * then reads states, transforms or recorded calls. Receiver components append what they were sent
 * to one process-wide list, Calls(), so the fixture empties it before each use. Frame counts are
 * chosen against the event times in the walk clip, so changing either means reworking the other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameplayFixture.h"

namespace ms {
namespace {

using test::GameplayFixture;

// The walk clip lasts one second, so clip seconds and normalized time agree and event times
// convert directly to frames: 0.25 is frame 15. The Upper layer starts at weight 0, which gives
// the restart test a known value to return to. Jump can be entered from any state but not from
// itself, and leaves for Idle only when its 0.5 s clip has played through.
constexpr const char* kWalker = R"({
  "parameters": [
    {"name": "Walk", "type": "bool"},
    {"name": "Speed", "type": "float", "default": 0.5},
    {"name": "Mode", "type": "int"},
    {"name": "Jump", "type": "trigger"}
  ],
  "clips": [
    {"name": "Idle", "duration": 1.0, "loop": true},
    {"name": "Walk", "duration": 1.0, "loop": true,
     "events": [{"time": 0.25, "function": "Step", "arg": 1},
                {"time": 0.5, "function": "Shout"},
                {"time": 0.75, "function": "Nobody"}],
     "tracks": [{"part": "Body/Arm", "keys": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 1, "rotation": [90, 0, 0]}]}],
     "rootMotion": {"velocity": [0, 0, 2]}},
    {"name": "Jump", "duration": 0.5}
  ],
  "layers": [
    {"name": "Base", "entry": "Idle",
     "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Walk", "clip": "Walk"}, {"name": "Jump", "clip": "Jump"}],
     "transitions": [{"from": "Idle", "to": "Walk", "conditions": [{"param": "Walk", "op": "true"}]},
                     {"from": "Jump", "to": "Idle", "exitTime": 1.0}],
     "anyState": [{"to": "Jump", "canTransitionToSelf": false, "conditions": [{"param": "Jump"}]}]},
    {"name": "Upper", "weight": 0, "states": [{"name": "Rest"}]}
  ]
})";

// Entries stay in call order, so comparing the whole list checks the order of receivers as well as
// their number.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Takes the walk clip's events; `label` tells instances apart.
class StepListener : public Component {
    MS_COMPONENT(StepListener, Component)
public:
    // The bound names are the strings the clip's events carry. Shout takes no parameter, matching
    // the event that has no arg.
    static void Bind(TypeBuilder<StepListener>& t) {
        t.Method("Step", &StepListener::Step).Method("Shout", &StepListener::Shout);
    }
    void Step(int foot) { Calls().push_back(label + ".Step " + std::to_string(foot)); }
    void Shout() { Calls().push_back(label + ".Shout"); }
    std::string label;
};

// Another type taking the same event with a float, and one whose handler fails.
class FloatStep : public Component {
    MS_COMPONENT(FloatStep, Component)
public:
    static void Bind(TypeBuilder<FloatStep>& t) { t.Method("Step", &FloatStep::Step); }
    // The clip gives the argument as the integer 1, so this handler also checks conversion to
    // float. The cast keeps the entry at "1" instead of "1.000000".
    void Step(float foot) { Calls().push_back("float.Step " + std::to_string(static_cast<int>(foot))); }
};

class FailingStep : public Component {
    MS_COMPONENT(FailingStep, Component)
public:
    static void Bind(TypeBuilder<FailingStep>& t) { t.Method("Step", &FailingStep::Step); }
    void Step() {
        // Recorded before the failure, so the list proves the handler was reached.
        Calls().push_back("failing.Step");
        // Nothing assigns missing, so using the empty reference is what makes this handler fail.
        missing->SetActive(false);
    }
    Ref<GameObject> missing;
};

// Takes root motion itself, so the animator must not move the object.
class MoveCatcher : public Component {
    MS_COMPONENT(MoveCatcher, Component)
public:
    static void Bind(TypeBuilder<MoveCatcher>&) {}
    void OnAnimatorMove(const Vec3& delta, float) override {
        total += delta;
        ++calls;
    }
    Vec3 total;
    int calls = 0;
};

struct AnimatorFixture : GameplayFixture {
    // Component types are registered before a test adds them. The object names matter too: the
    // clip's track addresses its part as "Body/Arm", relative to the Robot.
    AnimatorFixture() {
        RegisterComponent<StepListener>();
        RegisterComponent<FloatStep>();
        RegisterComponent<FailingStep>();
        RegisterComponent<MoveCatcher>();
        Calls().clear();
        object = scene().CreateObject("Robot");
        GameObject* body = scene().CreateObject("Body", &object->transform());
        arm = scene().CreateObject("Arm", &body->transform());
        animator = object->AddComponent<Animator>();
        animator->controller = asset.get();  // the run state starts on first use
    }
    // A value of another type comes back as -1, so the caller's comparison fails instead of
    // std::get throwing. An unknown name is reported here and the test goes on.
    float Float(std::string_view name) {
        Arg a;
        EXPECT_TRUE(animator->GetDynamic(name, a)) << name;
        return std::holds_alternative<float>(a) ? std::get<float>(a) : -1.0f;
    }
    int Int(std::string_view name) {
        Arg a;
        EXPECT_TRUE(animator->GetDynamic(name, a)) << name;
        return std::holds_alternative<int>(a) ? std::get<int>(a) : -1;
    }

    std::unique_ptr<AnimatorControllerAsset> asset = test::MakeController("Walker", kWalker);
    GameObject* object = nullptr;
    GameObject* arm = nullptr;
    Animator* animator = nullptr;
};

TEST(AnimatorEvents, CallTheOperationOnEveryLiveComponentThatTakesIt) {
    AnimatorFixture f;
    auto* left = f.object->AddComponent<StepListener>();
    left->label = "left";
    auto* right = f.object->AddComponent<StepListener>();
    right->label = "right";
    auto* off = f.object->AddComponent<StepListener>();
    off->label = "off";
    off->SetEnabled(false);
    f.object->AddComponent<FloatStep>();
    f.object->AddComponent<FailingStep>();
    // Marks the log position, so lines written by earlier tests are not searched.
    const std::size_t logStart = Log::LineCount();

    f.animator->SetBool("Walk", true);
    f.Frames(14);  // 0.233 s into the walk
    EXPECT_TRUE(Calls().empty());
    f.Frames(2);   // past 0.25 s: once per receiver, the failure stopping only its own call
    // Receivers are called in the order they were added, and the disabled one is left out.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"left.Step 1", "right.Step 1", "float.Step 1", "failing.Step"}));
    bool named = false;
    for (const auto& line : Log::LinesSince(logStart)) named = named || line.find("FailingStep.Step") != std::string::npos;
    EXPECT_TRUE(named);

    Calls().clear();
    // 32 frames in all, about 0.533 s. FloatStep and FailingStep bind no Shout, so they add
    // nothing.
    f.Frames(16);  // past 0.5 s: the argument-less event
    EXPECT_EQ(Calls(), (std::vector<std::string>{"left.Shout", "right.Shout"}));

    // No component takes "Nobody": one log line for the program run, however often it fires.
    f.Frames(60 * 3);
    // The walk runs from about 0.53 s to 3.53 s here, so the event fires three times, at 0.75,
    // 1.75 and 2.75 s. Exactly one line is expected only while no earlier test in the process has
    // fired it.
    std::size_t unhandled = 0;
    for (const auto& line : Log::LinesSince(logStart)) unhandled += line.find("'Nobody'") != std::string::npos;
    EXPECT_EQ(unhandled, 1u);
}

TEST(AnimatorEvents, TimeScaleZeroHoldsStatesEventsAndPoses) {
    AnimatorFixture f;
    auto* l = f.object->AddComponent<StepListener>();
    l->label = "l";
    f.animator->applyRootMotion = true;
    f.animator->SetBool("Walk", true);
    // 0.1 s into the walk, short of the first event at 0.25 s.
    f.Frames(6);
    const float held = f.animator->Runtime()->NormalizedTime(0);
    const Vec3 position = f.object->transform().position();
    const Vec3 arm = f.arm->transform().localEulerAngles();

    Time::SetTimeScale(0.0f);
    // At normal speed these two seconds would fire events, move the object and turn the arm.
    f.Frames(120);
    EXPECT_TRUE(Calls().empty());
    EXPECT_FLOAT_EQ(f.animator->Runtime()->NormalizedTime(0), held);
    EXPECT_EQ(f.object->transform().position(), position);
    EXPECT_EQ(f.arm->transform().localEulerAngles(), arm);

    Time::SetTimeScale(1.0f);
    // 18 scaled frames make 0.3 s: past Step at 0.25 s but before Shout at 0.5 s. A pause that
    // leaked time would add entries.
    f.Frames(12);
    EXPECT_EQ(Calls(), std::vector<std::string>{"l.Step 1"});
}

TEST(AnimatorParameters, LayerWeightsTriggersAndValuesByName) {
    AnimatorFixture f;
    f.animator->SetLayerWeight(1, 0.5f);
    EXPECT_FLOAT_EQ(f.Float("layerWeight[1]"), 0.5f);
    EXPECT_TRUE(f.animator->SetDynamic("layerWeight[1]", 1));  // ints convert
    EXPECT_FLOAT_EQ(f.animator->GetLayerWeight(1), 1.0f);
    Arg a;
    // In turn: an index past the two layers, an empty index, a non-number, missing brackets, a
    // trigger count asked of a bool, an unknown trigger and an unknown parameter.
    for (const char* bad : {"layerWeight[2]", "layerWeight[]", "layerWeight[x]", "layerWeight1", "triggers.Walk",
                            "triggers.Nope", "Nope"}) {
        EXPECT_FALSE(f.animator->GetDynamic(bad, a)) << bad;
    }
    EXPECT_FALSE(f.animator->SetDynamic("triggers.Jump", 3));  // a count, not settable

    EXPECT_FLOAT_EQ(f.Float("Speed"), 0.5f);
    EXPECT_TRUE(f.animator->SetDynamic("Mode", 3));
    EXPECT_EQ(f.Int("Mode"), 3);
    EXPECT_FALSE(f.animator->SetDynamic("Walk", 1));  // bool parameters take bools only

    // A trigger stays set until a transition takes it, and counts every set.
    EXPECT_EQ(f.Int("triggers.Jump"), 0);
    f.animator->SetTrigger("Jump");
    EXPECT_TRUE(f.animator->GetBool("Jump"));
    f.Frames(1);
    EXPECT_EQ(f.animator->CurrentStateName(0), "Jump");
    EXPECT_FALSE(f.animator->GetBool("Jump"));
    // Setting by name counts like SetTrigger, raising the count from 1 to 2.
    EXPECT_TRUE(f.animator->SetDynamic("Jump", true));
    EXPECT_EQ(f.Int("triggers.Jump"), 2);
    f.Frames(1);  // the any-state transition may not restart Jump: the trigger waits
    EXPECT_TRUE(f.animator->GetBool("Jump"));
    // Clearing drops the pending trigger but leaves the count alone.
    EXPECT_TRUE(f.animator->SetDynamic("Jump", false));
    EXPECT_FALSE(f.animator->GetBool("Jump"));
    EXPECT_EQ(f.Int("triggers.Jump"), 2);
}

TEST(AnimatorParameters, ScriptedTriggerOperationByName) {
    AnimatorFixture f;
    // Looks the operation up by name and argument count; the assertion guards the pointer used
    // below.
    const MethodInfo* set = Animator::StaticType().FindMethod("SetTrigger", 1);
    ASSERT_NE(set, nullptr);
    set->Invoke(*f.animator, Arg(std::string("Jump")));
    f.Frames(1);
    EXPECT_EQ(f.animator->CurrentStateName(0), "Jump");
}

TEST(AnimatorLifecycle, DisableAndEnableStartOverButKeepTriggerCounts) {
    AnimatorFixture f;
    f.animator->SetBool("Walk", true);
    f.animator->SetLayerWeight(1, 0.7f);
    f.animator->SetTrigger("Jump");
    // Leaves the count at 1 with nothing pending, so Jump does not interrupt the walk.
    f.animator->ResetTrigger("Jump");
    f.Frames(3);
    ASSERT_EQ(f.animator->CurrentStateName(0), "Walk");

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "component" : "object");
        // Needed in each round, because the restart puts Walk back to false.
        f.animator->SetBool("Walk", true);
        f.Frames(2);
        if (round == 0) {
            f.animator->SetEnabled(false);
            f.Frames(2);
            f.animator->SetEnabled(true);
        } else {
            f.object->SetActive(false);
            f.Frames(2);
            f.object->SetActive(true);
        }
        // Checked with no frame in between: the restart has already happened when enabling
        // returns.
        EXPECT_EQ(f.animator->CurrentStateName(0), "Idle");
        EXPECT_FALSE(f.animator->GetBool("Walk"));
        // The 0.7 set before the loop is gone; 0 is the weight from the controller.
        EXPECT_FLOAT_EQ(f.animator->GetLayerWeight(1), 0.0f);
        EXPECT_EQ(f.Int("triggers.Jump"), 1);
    }
    // Off, it is not stepped.
    f.animator->SetEnabled(false);
    // The fixture has just one Animator, so disabling it empties the system.
    EXPECT_EQ(f.animation.LiveCount(), 0u);
}

TEST(AnimatorRootMotion, MovesTheObjectUnlessAComponentTakesIt) {
    AnimatorFixture f;
    // A yaw of 90 degrees turns the clip's +Z velocity into world +X.
    f.object->transform().SetEulerAngles({0, 90, 0});  // walking faces +X
    f.animator->SetBool("Walk", true);
    f.Frames(30);
    EXPECT_NEAR(f.object->transform().position().x, 0.0f, 1e-5f);  // applyRootMotion is off
    // Part poses follow the clip: half way through, the arm is at 45 degrees.
    EXPECT_NEAR(f.arm->transform().localEulerAngles().x, 45.0f, 2.0f);

    f.animator->applyRootMotion = true;
    f.Frames(30);  // half a second at 2 units per clip second
    EXPECT_NEAR(f.object->transform().position().x, 1.0f, 0.05f);
    EXPECT_NEAR(f.object->transform().position().z, 0.0f, 1e-3f);

    auto* catcher = f.object->AddComponent<MoveCatcher>();
    const Vec3 before = f.object->transform().position();
    f.Frames(30);
    EXPECT_EQ(f.object->transform().position(), before);
    // One call per frame, with the delta already turned into world space: 30 frames at 2 units per
    // second add up to 1 along X.
    EXPECT_EQ(catcher->calls, 30);
    EXPECT_NEAR(catcher->total.x, 1.0f, 0.05f);
}

// A clip that holds the arm turned: the pose is the same every frame.
constexpr const char* kHolder = R"({
  "clips": [{"name": "Hold", "duration": 1.0, "loop": true,
             "tracks": [{"part": "Body/Arm", "keys": [{"time": 0, "rotation": [30, 0, 0]}, {"time": 1, "rotation": [30, 0, 0]}]}]}],
  "layers": [{"name": "Base", "entry": "Hold", "states": [{"name": "Hold", "clip": "Hold"}]}]
})";

TEST(AnimatorPoses, StillPoseLeavesThePartAloneUntilSomethingElseTurnsIt) {
    AnimatorFixture f;
    auto holder = test::MakeController("Holder", kHolder);
    // Swapped before the first frame, so the run state is built from this controller. The local
    // holder owns the asset and has to stay alive while frames run.
    f.animator->controller = holder.get();
    f.Frames(2);
    Transform& arm = f.arm->transform();
    EXPECT_NEAR(arm.localEulerAngles().x, 30.0f, 1e-3f);
    // Holding still marks nothing moved, so whatever hangs below the part need not follow it.
    const std::uint64_t stamp = arm.ChainStamp();
    // Clip time advances, but both keys hold 30 degrees, so each frame yields the same rotation.
    f.Frames(3);
    EXPECT_EQ(arm.ChainStamp(), stamp);
    // Turned by other code, the part is put back by the next frame.
    arm.SetLocalEulerAngles({0, 0, 0});
    f.Frames(1);
    EXPECT_NEAR(arm.localEulerAngles().x, 30.0f, 1e-3f);
}

}  // namespace
}  // namespace ms
