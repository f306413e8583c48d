/*
 * Exercises rigid bodies through PhysicsWorld: switching between kinematic and dynamic, force
 * modes, frozen axes, swept motion of fast bodies, removal, refused input and repeatability. Each
 * test creates its own world, adds bodies and colliders, advances it in fixed steps and reads
 * poses, velocities or contact events back. Forces, velocities and kinematic targets are set
 * before a step and judged after it, so the order of those calls matters. Expected values follow
 * from the step length of 0.02 s, and changing that length means recomputing them.
 */
#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "PhysicsTestUtil.h"
#include "platform/core/Log.h"

namespace ms {
namespace {

using test::AddBall;
using test::AddFloor;
using test::AddStaticBox;
using test::Steps;

TEST(PhysicsBodies, KinematicIgnoresGravityAndFallsOnceDynamic) {
    PhysicsWorld w;
    const auto ball = AddBall(w, {0, 5, 0}, 0.5f, nullptr, true);
    Steps(w, 50);
    EXPECT_FLOAT_EQ(w.BodyPose(ball.body).position.y, 5.0f);

    w.SetKinematic(ball.body, false);
    EXPECT_FALSE(w.IsKinematic(ball.body));
    // 25 steps of 0.02 s make half a second, in which free fall covers about 1.23 units. An
    // integrator that updates velocity before position would give 9.81 * 0.0004 * 325, about 1.28,
    // which the tolerance also admits.
    Steps(w, 25);
    const float fallen = 5.0f - w.BodyPose(ball.body).position.y;
    EXPECT_NEAR(fallen, 0.5f * 9.81f * 0.25f, 0.1f);  // half g t^2 after half a second

    // Back to kinematic: it stops where it is, and follows the poses set on it.
    w.SetKinematic(ball.body, true);
    // Read straight after the switch, while the ball was still falling: any leftover fall speed
    // would show up as a lower position ten steps later.
    const float held = w.BodyPose(ball.body).position.y;
    Steps(w, 10);
    EXPECT_FLOAT_EQ(w.BodyPose(ball.body).position.y, held);
    w.MoveKinematicBody(ball.body, {{1, 2, 3}, Quat::Identity()});
    // The step carries out the move and derives the velocity from it: x goes from 0 to 1 in 0.02
    // s, which is 50 units per second.
    w.Step(0.02f);
    EXPECT_EQ(w.BodyPose(ball.body).position, (Vec3{1, 2, 3}));
    EXPECT_NEAR(w.Velocity(ball.body).x, 1.0f / 0.02f, 1.0f);
}

TEST(PhysicsBodies, KinematicBodyPushesDynamicOnes) {
    PhysicsWorld w;
    AddFloor(w);
    const auto pusher = AddBall(w, {-2, 0.5f, 0}, 0.5f, nullptr, true);
    const auto ball = AddBall(w, {0, 0.5f, 0}, 0.5f);
    // The pusher advances 0.05 per step and ends at x = 0.5. It meets the ball at x = -1, on step
    // 20, because the two radii add up to 1. Fully pushed, the ball ends near 1.5 or beyond, so
    // 0.8 leaves plenty of room.
    for (int i = 1; i <= 50; ++i) w.MoveKinematicBody(pusher.body, {{-2 + 0.05f * float(i), 0.5f, 0}, Quat::Identity()}), w.Step(0.02f);
    EXPECT_GT(w.BodyPose(ball.body).position.x, 0.8f);
}

struct ForceCase {
    const char* name;
    ForceMode mode;
    float expectedSpeed;  // after one 0.02 s step, mass 2, vector of length 1
};

class PhysicsForceModes : public ::testing::TestWithParam<ForceCase> {};

TEST_P(PhysicsForceModes, ChangeVelocityByModeAndMass) {
    PhysicsWorld w;
    BodyDesc d;
    // Mass 2 separates the modes that divide by mass from those that do not; with mass 1 an
    // impulse and a velocity change would look the same.
    d.mass = 2.0f;
    d.useGravity = false;
    const BodyId body = w.AddBody(d);
    ColliderDesc c;
    c.shape = SphereShape{};
    c.body = body;
    w.AddCollider(c);
    w.AddForce(body, {1, 0, 0}, GetParam().mode);
    w.Step(0.02f);
    EXPECT_NEAR(w.Velocity(body).x, GetParam().expectedSpeed, 1e-4f);
    // Forces last one step only; impulses were spent at once.
    w.Step(0.02f);
    // The speed must neither grow nor fade, so this also relies on a default body having no
    // noticeable linear damping.
    EXPECT_NEAR(w.Velocity(body).x, GetParam().expectedSpeed, 1e-4f);
}

// Expected speeds for a unit vector: Force 1 / 2 * 0.02 = 0.01, Acceleration 1 * 0.02 = 0.02,
// Impulse 1 / 2 = 0.5, and VelocityChange 1 regardless of mass or step length.
INSTANTIATE_TEST_SUITE_P(Modes, PhysicsForceModes,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 0.01f},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 0.02f},
                                           ForceCase{"Impulse", ForceMode::Impulse, 0.5f},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 1.0f}),
                         test::CaseName());

TEST(PhysicsBodies, GravityOffAndFrozenAxesHoldTheBody) {
    PhysicsWorld w;
    BodyDesc noGravity;
    noGravity.position = {0, 5, 0};
    noGravity.useGravity = false;
    BodyDesc frozen;
    frozen.position = {3, 5, 0};
    // Gravity stays on for this body, so the frozen y axis alone has to hold it up.
    frozen.freezePosition = {false, true, false};
    frozen.freezeRotation = {true, true, true};
    const BodyId a = w.AddBody(noGravity);
    const BodyId b = w.AddBody(frozen);
    // One unit per second over 20 steps is 0.4 units, taking x from 3 to about 3.4.
    w.AddForce(b, {1, 0, 0}, ForceMode::VelocityChange);
    w.AddTorque(b, {0, 5, 0}, ForceMode::VelocityChange);
    Steps(w, 20);
    EXPECT_FLOAT_EQ(w.BodyPose(a).position.y, 5.0f);
    EXPECT_FLOAT_EQ(w.BodyPose(b).position.y, 5.0f);
    EXPECT_GT(w.BodyPose(b).position.x, 3.3f) << "free axes still move";
    // Compared exactly: a frozen rotation has to stay at zero, not just turn slowly.
    EXPECT_EQ(w.AngularVelocity(b), Vec3{});
}

struct TunnelCase {
    const char* name;
    bool continuous;
    bool stopsAtWall;
};

class PhysicsFastBodies : public ::testing::TestWithParam<TunnelCase> {};

TEST_P(PhysicsFastBodies, SmallFastSphereAgainstThinWall) {
    PhysicsWorld w;
    // Without gravity the sphere stays on the x axis, which keeps its position after each step
    // predictable.
    w.SetGravity({0, 0, 0});
    AddStaticBox(w, {0, 0, 0}, {0.5f, 10, 10});  // faces at x = -0.25 and 0.25
    BodyDesc d;
    d.position = {-4, 0, 0};
    d.continuous = GetParam().continuous;
    const BodyId bullet = w.AddBody(d);
    ColliderDesc c;
    c.shape = SphereShape{Vec3{}, 0.1f};
    c.body = bullet;
    w.AddCollider(c);
    // Unswept, the centre lands at -2.4, -0.8 and then 0.8. Sphere and wall overlap only while x
    // is between -0.35 and 0.35, so no step ends in contact.
    w.SetVelocity(bullet, {80, 0, 0});  // 1.6 units per step: three wall thicknesses
    Steps(w, 20);
    if (GetParam().stopsAtWall) {
        EXPECT_LT(w.BodyPose(bullet).position.x, -0.25f);
    } else {
        // Without sweeping, a step jumps over the wall: this is what the flag is for.
        EXPECT_GT(w.BodyPose(bullet).position.x, 0.25f);
    }
}

// This covers every TEST_P of the fixture, including the capsule test further down, so both run
// swept and discrete.
INSTANTIATE_TEST_SUITE_P(Ccd, PhysicsFastBodies,
                         ::testing::Values(TunnelCase{"Swept", true, true}, TunnelCase{"Discrete", false, false}),
                         test::CaseName());

// A round that only grazes a kinematic capsule (an enemy) is inside it for less than one step's
// travel: only the swept test sees the hit, and it must be reported like any other.
TEST_P(PhysicsFastBodies, SmallFastSphereGrazingAKinematicCapsuleIsReported) {
    PhysicsWorld w;
    w.SetGravity({0, 0, 0});
    BodyDesc target;
    target.kinematic = true;
    const BodyId enemy = w.AddBody(target);
    ColliderDesc shell;
    shell.shape = CapsuleShape{Vec3{}, 0.5f, 2.0f};
    shell.body = enemy;
    const ColliderId enemyCollider = w.AddCollider(shell);
    BodyDesc d;
    d.position = {-4, 0, 0.55f};  // passes 0.55 from the capsule's axis: within 0.65 for a chord of 0.69
    d.continuous = GetParam().continuous;
    const BodyId bullet = w.AddBody(d);
    ColliderDesc c;
    c.shape = SphereShape{Vec3{}, 0.15f};
    c.body = bullet;
    const ColliderId round = w.AddCollider(c);
    w.SetVelocity(bullet, {80, 0, 0});  // 1.6 units per step
    int enters = 0;
    for (int i = 0; i < 10; ++i) {
        w.Step(0.02f);
        // Enters are summed over all the steps, so a hit reported as new twice would fail just
        // like a missed one.
        for (const ContactEvent& e : test::EventsFor(w, enemyCollider, round)) enters += e.phase == ContactPhase::Enter;
    }
    // The discrete round stops at x = -0.8 and 0.8, while the overlap spans roughly -0.35 to 0.35.
    EXPECT_EQ(enters, GetParam().continuous ? 1 : 0);
}

TEST(PhysicsBodies, RemovingABodyLeavesItsCollidersStaticInPlace) {
    PhysicsWorld w;
    BodyDesc d;
    d.position = {5, 2, 0};
    d.useGravity = false;
    const BodyId body = w.AddBody(d);
    ColliderDesc c;
    c.shape = SphereShape{Vec3{}, 0.5f};
    c.body = body;
    // Relative to the body at x = 5, so the collider sits at x = 6 in the world. If removal kept
    // this offset without converting it to a world pose, the ray at x = 6 would miss.
    c.pose.position = {1, 0, 0};
    const ColliderId child = w.AddCollider(c);
    w.RemoveBody(body);
    EXPECT_FALSE(w.HasBody(body));
    ASSERT_TRUE(w.HasCollider(child));
    EXPECT_FALSE(w.Collider(child).body.IsValid());
    const auto hit = w.Raycast({6, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.collider, child);
    EXPECT_NEAR(hit->point.y, 2.5f, 1e-3f);
}

TEST(PhysicsBodies, BadInputIsLoggedAndRefused) {
    PhysicsWorld w;
    // Taken first, so that only lines logged by this test are searched.
    const std::size_t mark = Log::LineCount();
    BodyDesc d;
    d.mass = -1.0f;
    EXPECT_FALSE(w.AddBody(d).IsValid());
    ColliderDesc mesh;
    // Two vertices but three indices: index 2 points past the end.
    mesh.shape = MeshShape{{{0, 0, 0}, {1, 0, 0}}, {0, 1, 2}};
    EXPECT_FALSE(w.AddCollider(mesh).IsValid());
    ColliderDesc orphan;
    orphan.body = BodyId{999};
    EXPECT_FALSE(w.AddCollider(orphan).IsValid());
    // Calls with an unknown id must come back without effect, and reading its pose gives a
    // position of zero.
    w.SetVelocity(BodyId{999}, {1, 0, 0});
    w.Step(-1.0f);
    EXPECT_EQ(w.BodyPose(BodyId{999}).position, Vec3{});

    const auto lines = Log::LinesSince(mark);
    const auto mentions = [&lines](const std::string& word) {
        for (const auto& l : lines) {
            if (l.find(word) != std::string::npos) return true;
        }
        return false;
    };
    // These fragments tie the test to the log wording, so rewording a message means updating them
    // here.
    EXPECT_TRUE(mentions("mass must be positive"));
    EXPECT_TRUE(mentions("index 2 is out of range"));
    EXPECT_TRUE(mentions("no body with id 999"));
    EXPECT_TRUE(mentions("positive time step"));
}

TEST(PhysicsBodies, SameInputsGiveBitIdenticalMotion) {
    const auto run = [] {
        PhysicsWorld w;
        AddFloor(w);
        AddStaticBox(w, {0, 1, 3}, {2, 2, 0.5f});
        std::vector<BodyId> bodies;
        for (int i = 0; i < 15; ++i) {
            BodyDesc d;
            // The bodies start in a tilted, slightly staggered column, so they collide and tumble.
            // Small differences in solving order would grow over 200 steps instead of staying
            // hidden.
            d.position = {0.2f * float(i % 4), 1.0f + 0.9f * float(i), 0.1f * float(i % 3)};
            d.rotation = Quat::Euler(float(i) * 17.0f, float(i) * 5.0f, 0);
            const BodyId b = w.AddBody(d);
            ColliderDesc c;
            if (i % 2) {
                c.shape = BoxShape{Vec3{}, {0.6f, 0.4f, 0.8f}};
            } else {
                c.shape = CapsuleShape{Vec3{}, 0.2f, 1.0f};
            }
            c.body = b;
            w.AddCollider(c);
            w.AddForce(b, {0, 0, 3}, ForceMode::Impulse);
            bodies.push_back(b);
        }
        Steps(w, 200);
        std::vector<float> out;
        for (const BodyId b : bodies) {
            const Pose p = w.BodyPose(b);
            out.insert(out.end(), {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z,
                                   p.rotation.w});
        }
        return out;
    };
    // Exact equality over seven floats for each of 15 bodies. Both runs use a fresh world, so
    // state leaking from one to the next would show; a NaN would fail as well, since it is unequal
    // to itself.
    EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace ms
