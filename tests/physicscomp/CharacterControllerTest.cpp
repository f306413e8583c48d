/*
 * Walks a character controller around a floor, a wall and a trigger zone and checks where it ends
 * up and what it reports. The Transform and the controller's fields give one view of its place; a
 * ray cast downwards gives the other, the collider as the physics world holds it. Some cases run
 * no step between a change and its check, so adding one would weaken them.
 */
#include "PhysicsCompFixture.h"

namespace ms::test {
namespace {

class Controllers : public PhysicsFixture {
protected:
    // A 2-high capsule of radius 0.5 centred on its object, with a contact log.
    CharacterController* Walker(const Vec3& position) {
        GameObject* o = Make("Walker", position);
        auto* cc = Add<CharacterController>(o);
        Add<ContactLog>(o);
        return cc;
    }
    // The ray starts 10 above the spot and must meet the expected collider first. Over the floor,
    // a capsule that has gone leaves the floor as the hit, which gives false.
    static bool HitsAt(const Vec3& spot, const Collider* expected) {
        ColliderHit hit;
        return Physics::Raycast(spot + Vec3{0, 10, 0}, {0, -1, 0}, 20, &hit) && hit.collider == expected;
    }
};

TEST_F(Controllers, SimpleMoveFallsUntilGrounded) {
    Floor();
    CharacterController* cc = Walker({0, 2, 0});
    engine.Frame(GameClock::kFixedStep);
    EXPECT_FALSE(cc->SimpleMove({0, 0, 0}));
    EXPECT_FALSE(cc->isGrounded);
    for (int i = 0; i < 50 && !cc->isGrounded; ++i) {
        engine.Frame(GameClock::kFixedStep);
        cc->SimpleMove({0, 0, 0});
    }
    EXPECT_TRUE(cc->isGrounded);
    EXPECT_NEAR(cc->transform().position().y, 1.0f + cc->skinWidth, 0.02f);
    // Walking keeps it grounded and moves it at the given speed.
    const float z = cc->transform().position().z;
    for (int i = 0; i < 10; ++i) {
        engine.Frame(GameClock::kFixedStep);
        EXPECT_TRUE(cc->SimpleMove({0, 5, 2}));  // the Y of a walking speed is ignored
    }
    // Ten steps of 0.02 s at 2 units per second make 0.4.
    EXPECT_NEAR(cc->transform().position().z - z, 0.4f, 1e-3f);
    EXPECT_NEAR(cc->velocity.z, 2.0f, 1e-3f);
}

TEST_F(Controllers, SlidesAlongAWallItWalksInto) {
    Floor();
    GameObject* wall = Make("Wall", {2, 1, 0});
    Add<BoxCollider>(wall)->size = {1, 4, 40};  // face at x = 1.5
    CharacterController* cc = Walker({0, 1.08f, 0});
    CollisionFlags flags = CollisionFlags::None;
    for (int i = 0; i < 40; ++i) {
        engine.Frame(GameClock::kFixedStep);
        // The small downward part keeps it pressed to the floor for the grounded check. Forty
        // moves ask for 4 units in both x and z, but the wall cuts x short.
        flags = cc->Move({0.1f, -0.01f, 0.1f});
    }
    const Vec3 p = cc->transform().position();
    EXPECT_LT(p.x, 1.0f);  // radius 0.5 short of the face
    EXPECT_GT(p.x, 0.85f);
    EXPECT_GT(p.z, 3.8f);  // the sideways part of every move went through
    EXPECT_TRUE(HasFlag(flags, CollisionFlags::Sides));
    EXPECT_TRUE(cc->isGrounded);
    EXPECT_EQ(cc->collisionFlags, static_cast<int>(flags));
}

TEST_F(Controllers, SettingTheTransformTeleports) {
    Floor();
    CharacterController* cc = Walker({0, 1.08f, 0});
    Steps(1);
    ASSERT_TRUE(HitsAt({0, 0, 0}, cc));

    cc->transform().SetPosition({10, 1.08f, 0});
    Steps(1);  // picked up before the step
    EXPECT_TRUE(HitsAt({10, 0, 0}, cc));
    EXPECT_FALSE(HitsAt({0, 0, 0}, cc));

    cc->transform().SetPosition({-10, 1.08f, 0});
    cc->Move({0.5f, 0, 0});  // and before a move
    // -10 + 0.5 = -9.5; a move begun from the old place would end at 10.5.
    EXPECT_NEAR(cc->transform().position().x, -9.5f, 1e-3f);
}

TEST_F(Controllers, DisabledNeitherMovesNorCollides) {
    Floor();
    CharacterController* cc = Walker({0, 1.08f, 0});
    Steps(1);
    cc->SetEnabled(false);
    EXPECT_EQ(cc->Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(cc->transform().position().x, 0.0f);
    // No step has run since the disable, so the collider must leave the world at once.
    EXPECT_FALSE(HitsAt({0, 0, 0}, cc));

    cc->SetEnabled(true);
    EXPECT_TRUE(HitsAt({0, 0, 0}, cc));
    cc->Move({1, 0, 0});
    EXPECT_NEAR(cc->transform().position().x, 1.0f, 1e-3f);
}

TEST_F(Controllers, TriggersSeeTheController) {
    Floor();
    GameObject* zone = Make("Zone", {2, 1, 0});
    auto* box = Add<BoxCollider>(zone);
    box->size = {1, 2, 1};
    box->isTrigger = true;
    Add<ContactLog>(zone);
    CharacterController* cc = Walker({0, 1.08f, 0});
    // The zone spans x = 1.5 to 2.5, so a capsule of radius 0.5 meets it from about 1 to 3. The
    // walk ends near 6, well past the exit.
    for (int i = 0; i < 60; ++i) {
        cc->Move({0.1f, 0, 0});
        Steps(1);
    }
    using ::testing::ElementsAre;
    EXPECT_THAT(LogOf(zone).Changes(), ElementsAre("TriggerEnter Walker", "TriggerExit Walker"));
    EXPECT_THAT(LogOf(&cc->gameObject()).Changes(), ElementsAre("TriggerEnter Zone", "TriggerExit Zone"));
}

}  // namespace
}  // namespace ms::test
