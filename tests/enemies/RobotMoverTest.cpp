/*
 * Runs the idle animation driver on a bare object and checks its two visible results: the variant
 * held in random and the animator's "Idle" float that creeps towards it. IdleRig sets both before
 * the first frame; each test then steps whole frames and reads them back. The tests count 60
 * frames as one second, so run lengths are chosen against the driver's 8 s wait.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "CaseName.h"
#include "RobotShooterFixture.h"
#include "game/GameTypes.h"

namespace ms::enemytest {
namespace {

// Just the idle driver and its animation controller, in an otherwise empty scene.
struct IdleRig {
    explicit IdleRig(float idle, int target, int variants = 3) {
        Log::SetStderr(false);
        RegisterGameTypes();
        engine.NewScene("Idle");
        GameObject* o = engine.ActiveScene()->CreateObject("Robot");
        animator = o->AddComponent<Animator>();
        animator->controller = controller.get();
        mover = o->AddComponent<EnemyRobotMover>();
        mover->maxIdleAnim = variants;
        mover->random = target;
        animator->SetFloat("Idle", idle);
    }
    float Idle() const { return animator->GetFloat("Idle"); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    }

    // Declared before engine, so it exists when the constructor body hands out the raw pointer,
    // and it is destroyed only after the engine.
    std::unique_ptr<AnimatorControllerAsset> controller = MakeRobotController();
    Engine engine{7};
    Animator* animator = nullptr;
    EnemyRobotMover* mover = nullptr;
};

struct BlendCase {
    const char* name;
    float from;
    int target;
    // Arrival is judged after truncation to int, so a downward blend stops just under target + 1:
    // from 2.0 to variant 0 takes 101 steps and rests near 0.99, while 0.0 up to 2 needs the full
    // 200.
    float low, high;  // where the blend comes to rest
    int frames;       // about how many frames it takes (0.01 a frame)
};

class IdleBlend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(IdleBlend, StepsByAHundredthAFrameUntilTheTruncatedValueIsTheVariant) {
    const BlendCase& c = GetParam();
    IdleRig rig(c.from, c.target);
    int frames = 0;
    // The cap turns a blend that never arrives into a failed frame count instead of an endless
    // loop.
    while (static_cast<int>(rig.Idle()) != c.target && frames < 1000) {
        rig.Frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, c.frames, 2);
    const float rest = rig.Idle();
    EXPECT_GE(rest, c.low);
    EXPECT_LE(rest, c.high);

    // Held with the same variant during the 8 s wait.
    rig.Frames(60 * 7);
    EXPECT_FLOAT_EQ(rig.Idle(), rest);
    EXPECT_EQ(rig.mover->random, c.target);
}

INSTANTIATE_TEST_SUITE_P(RobotMover, IdleBlend,
                         ::testing::Values(BlendCase{"DownFromTwoStopsNearPoint99", 2.0f, 0, 0.985f, 0.9999f, 101},
                                           BlendCase{"UpFromZeroToTwo", 0.0f, 2, 2.0f, 2.01f, 200},
                                           BlendCase{"AlreadyThere", 1.5f, 1, 1.5f, 1.5f, 0}),
                         test::CaseName());

// Over a minute the routine keeps cycling: every draw lies in 0 .. maxIdleAnim - 1, and each drawn
// variant is reached before the next draw.
TEST(RobotMover, KeepsDrawingVariantsInRangeAndReachingThem) {
    IdleRig rig(0.0f, 0, 3);
    std::set<int> drawn;
    int previous = rig.mover->random;
    int reached = 0;
    bool atTarget = true;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        rig.Frames(1);
        const int now = rig.mover->random;
        ASSERT_GE(now, 0);
        ASSERT_LT(now, 3);
        // atTarget still holds the previous frame's result here. Drawing the same variant again
        // leaves random unchanged and goes unnoticed.
        if (now != previous) {
            EXPECT_TRUE(atTarget) << "a new variant was drawn before the last one was reached";
            previous = now;
        }
        drawn.insert(now);
        const bool there = static_cast<int>(rig.Idle()) == now;
        if (there && !atTarget) ++reached;
        atTarget = there;
    }
    EXPECT_GE(drawn.size(), 2u);
    EXPECT_GE(reached, 1);
    EXPECT_EQ(rig.mover->RunningSequenceCount(), 1u);
}

TEST(RobotMover, NoVariantsMeansVariantZero) {
    IdleRig rig(0.0f, 0, 0);
    // Longer than the 8 s wait, so a draw with no variants has had time to happen and must still
    // leave 0.
    rig.Frames(60 * 9);
    EXPECT_EQ(rig.mover->random, 0);
    EXPECT_FLOAT_EQ(rig.Idle(), 0.0f);
}

}  // namespace
}  // namespace ms::enemytest
