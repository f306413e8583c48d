/*
 * Drives CharacterMover through floors, walls, ledges, slopes and other movers, and checks where
 * it ends up and what its flags say. Capsule describes the same standing character for each test,
 * and Walk plays the part of a game's update by feeding it one displacement per frame. The mover
 * does its own collision handling inside Move, so most tests never step the world; stepping is
 * needed only where a dynamic ball has to move. Grounded state and flags describe the latest Move,
 * so the checks follow the walk directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CaseName.h"
#include "PhysicsTestUtil.h"
#include "platform/physics/CharacterMover.h"

namespace ms {
namespace {

using test::AddBall;
using test::AddFloor;
using test::AddStaticBox;
using test::EventsFor;
using test::Tag;

constexpr float kDt = 0.02f;
// The gap the mover keeps from what stops it. Checks add it to floor heights and subtract it from
// wall faces, and most tests start the feet at this height so the mover begins at rest.
constexpr float kSkin = 0.08f;

CharacterMoverDesc Capsule(const Vec3& feet) {
    CharacterMoverDesc d;
    d.position = feet;
    d.radius = 0.5f;
    d.height = 2.0f;
    // Half the height, so the capsule spans from the feet to 2 units above them.
    d.center = {0, 1, 0};  // position is the feet
    d.stepOffset = 0.3f;
    d.slopeLimit = 45.0f;
    d.skinWidth = kSkin;
    d.owner = Tag(40);
    return d;
}

// Walks with a horizontal velocity under gravity, as a game's update would, for `frames` frames.
void Walk(CharacterMover& m, const Vec3& velocity, int frames) {
    float fall = 0.0f;
    for (int i = 0; i < frames; ++i) {
        // On the ground a steady -1 pushes 0.02 down per frame, so that Move keeps finding the
        // floor. In the air the speed builds up by about 0.196 per frame.
        fall = m.IsGrounded() ? -1.0f : fall - 9.81f * kDt;
        m.Move(Vec3{velocity.x, fall, velocity.z} * kDt);
    }
}

ColliderId AddMeshFloor(PhysicsWorld& w) {
    ColliderDesc d;
    // Two triangles share the diagonal through the origin, so the mover lands right on their seam.
    d.shape = MeshShape{{{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}}, {0, 1, 2, 0, 2, 3}};
    return w.AddCollider(d);
}

class CharacterMoverFloor : public ::testing::TestWithParam<bool> {};

TEST_P(CharacterMoverFloor, GroundedOnTheFloorNotInTheAir) {
    PhysicsWorld w;
    GetParam() ? AddMeshFloor(w) : AddFloor(w);
    CharacterMover m(w, Capsule({0, 1.5f, 0}));
    // A fall of about 1.42 units takes some 27 frames, leaving the rest of the 40 for settling.
    Walk(m, {}, 40);
    EXPECT_TRUE(m.IsGrounded());
    EXPECT_TRUE(HasFlag(m.Flags(), CollisionFlags::Below));
    EXPECT_NEAR(m.Position().y, kSkin, 0.02f) << "rests a skin above the floor";
    // Walking along keeps it grounded and level.
    Walk(m, {3, 0, 0}, 50);
    EXPECT_TRUE(m.IsGrounded());
    EXPECT_NEAR(m.Position().x, 3.0f, 0.05f);
    EXPECT_NEAR(m.Position().y, kSkin, 0.02f);

    m.SetPosition({0, 10, 0});
    // Nothing is within reach at this height, so the move is applied in full and the grounded
    // state from the floor must clear.
    EXPECT_EQ(m.Move({0, -0.1f, 0}), CollisionFlags::None);
    EXPECT_FALSE(m.IsGrounded());
    EXPECT_NEAR(m.Position().y, 9.9f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(BoxAndMesh, CharacterMoverFloor, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Mesh" : "Box"); });

TEST(CharacterMover, SlidesAlongAWallHitAtFortyFiveDegrees) {
    PhysicsWorld w;
    AddFloor(w);
    AddStaticBox(w, {0, 2, 2}, {40, 4, 1});  // face at z = 1.5
    CharacterMover m(w, Capsule({0, kSkin, 0}));
    // About 2.83 units per second along each axis. The wall stops z after 0.92 units, roughly a
    // third of the way through the walk, and the rest is sliding.
    const Vec3 diagonal = Vec3{1, 0, 1}.Normalized() * 4.0f;  // 4 units/s at 45 degrees into the wall
    Walk(m, diagonal, 50);
    EXPECT_TRUE(HasFlag(m.Flags(), CollisionFlags::Sides));
    EXPECT_NEAR(m.Position().z, 1.5f - 0.5f - kSkin, 0.03f) << "stopped a skin from the wall";
    // The part along the wall is kept in full.
    EXPECT_NEAR(m.Position().x, diagonal.x * kDt * 50, 0.03f);
}

struct LedgeCase {
    const char* name;
    float height;
    bool climbs;
};

class CharacterMoverLedge : public ::testing::TestWithParam<LedgeCase> {};

TEST_P(CharacterMoverLedge, ClimbsStepsUpToStepOffsetOnly) {
    const LedgeCase& c = GetParam();
    PhysicsWorld w;
    AddFloor(w);
    // Centred at half its height, so the top is exactly at c.height.
    AddStaticBox(w, {0, c.height * 0.5f, 3}, {4, c.height, 2});  // from z = 2 to 4
    CharacterMover m(w, Capsule({0, kSkin, 0}));
    // Ends at z = 3, the middle of the ledge's top, if nothing blocks it.
    Walk(m, {0, 0, 2}, 75);  // 3 units forward
    if (c.climbs) {
        EXPECT_NEAR(m.Position().y, c.height + kSkin, 0.03f);
        EXPECT_NEAR(m.Position().z, 3.0f, 0.05f);
    } else {
        EXPECT_NEAR(m.Position().y, kSkin, 0.03f);
        // Stopped short of the face: a low ledge meets the rounded bottom a little earlier.
        EXPECT_GT(m.Position().z, 2.0f - 0.5f - kSkin - 0.03f);
        EXPECT_LT(m.Position().z, 2.0f - 0.5f + 0.03f);
        // The walk keeps pushing to the last frame, so the last Move must still report the side
        // contact.
        EXPECT_TRUE(HasFlag(m.Flags(), CollisionFlags::Sides));
    }
    EXPECT_TRUE(m.IsGrounded());
}

// The step offset is 0.3, and 0.29 and 0.35 bracket it closely.
INSTANTIATE_TEST_SUITE_P(Ledges, CharacterMoverLedge,
                         ::testing::Values(LedgeCase{"LowStep", 0.25f, true}, LedgeCase{"StepAtLimit", 0.29f, true},
                                           LedgeCase{"WallAboveLimit", 0.35f, false}, LedgeCase{"Wall", 1.2f, false}),
                         test::CaseName());

struct SlopeCase {
    const char* name;
    float degrees;
    bool climbs;
};

class CharacterMoverSlope : public ::testing::TestWithParam<SlopeCase> {};

TEST_P(CharacterMoverSlope, WalksUpGentleSlopesAndNotSteepOnes) {
    const SlopeCase& c = GetParam();
    PhysicsWorld w;
    AddFloor(w);
    // A ramp surface rising from z = 2 up to a height of 6.
    const float rise = 6.0f, run = rise / std::tan(c.degrees * kDeg2Rad);
    ColliderDesc ramp;
    // The horizontal run follows from the angle: at 25 degrees it is 6 / tan 25, about 12.9, and
    // at 70 degrees about 2.2.
    ramp.shape = MeshShape{{{-3, 0, 2}, {3, 0, 2}, {3, rise, 2 + run}, {-3, rise, 2 + run}}, {0, 1, 2, 0, 2, 3}};
    w.AddCollider(ramp);
    CharacterMover m(w, Capsule({0, kSkin, 0}));
    Walk(m, {0, 0, 2}, 100);  // 4 units forward
    if (c.climbs) {
        // Four units forward reach 2 units into the ramp, where a 25 degree slope is about 0.93
        // high; 0.8 allows for a small loss.
        EXPECT_GT(m.Position().y, 0.8f);
        EXPECT_GT(m.Position().z, 3.0f);
        EXPECT_TRUE(m.IsGrounded());
    } else {
        // The mover starts at 0.08, so this tolerates a rise of just 0.02.
        EXPECT_LT(m.Position().y, 0.1f) << "crept up a slope steeper than the limit";
        EXPECT_LT(m.Position().z, 2.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Slopes, CharacterMoverSlope,
                         ::testing::Values(SlopeCase{"Gentle", 25.0f, true}, SlopeCase{"NearLimit", 40.0f, true},
                                           SlopeCase{"Steep", 55.0f, false}, SlopeCase{"VerySteep", 70.0f, false}),
                         test::CaseName());

TEST(CharacterMover, IsAColliderOthersHitUnlessDisabled) {
    PhysicsWorld w;
    AddFloor(w);
    CharacterMover m(w, Capsule({0, kSkin, 0}));
    auto hit = w.Raycast({0, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.collider, m.Collider());
    EXPECT_EQ(hit->collider.owner, Tag(40));
    // Feet at the skin height plus a capsule height of 2.
    EXPECT_NEAR(hit->point.y, 2.0f + kSkin, 1e-3f);

    const auto ball = AddBall(w, {0, 3, 0}, 0.25f, Tag(41));
    bool hitMover = false;
    for (int i = 0; i < 30; ++i) {
        w.Step(kDt);
        // Events describe the latest step only, so hits are gathered while the ball falls and
        // bounces.
        hitMover |= !EventsFor(w, m.Collider(), ball.collider).empty();
    }
    EXPECT_TRUE(hitMover);

    m.SetEnabled(false);
    // A disabled mover refuses to move: no flags, no change of position and no grounded state.
    EXPECT_EQ(m.Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(m.Position(), (Vec3{0, kSkin, 0}));
    EXPECT_FALSE(m.IsGrounded());
    hit = w.Raycast({0, 5, 0}, {0, -1, 0}, 10, kAllLayers, true);
    ASSERT_TRUE(hit);
    EXPECT_NE(hit->collider.collider, m.Collider());
    // With the mover gone the ball drops through to the floor.
    for (int i = 0; i < 100; ++i) w.Step(kDt);
    // At rest the ball's centre is at its radius, 0.25.
    EXPECT_LT(w.BodyPose(ball.body).position.y, 0.3f);
}

TEST(CharacterMover, OtherMoversBlockButDynamicBodiesDoNot) {
    PhysicsWorld w;
    AddFloor(w);
    CharacterMover blocker(w, Capsule({0, kSkin, 3}));
    AddBall(w, {2, 0.5f, 0}, 0.5f);  // dynamic: pushed aside, not a wall
    CharacterMover m(w, Capsule({0, kSkin, 0}));
    Walk(m, {0, 0, 2}, 75);
    // Contact comes when the centres are two radii, 1 unit, apart, and the skin adds 0.08, so the
    // mover stops near z = 1.92 instead of 3.
    EXPECT_NEAR(m.Position().z, 3.0f - 1.0f - kSkin, 0.03f);
    m.SetPosition({0, kSkin, -3});
    Walk(m, {2, 0, 0}, 75);
    EXPECT_NEAR(m.Position().x, 3.0f, 0.05f);
}

}  // namespace
}  // namespace ms
