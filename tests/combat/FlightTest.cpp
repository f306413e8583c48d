/*
 * Flies projectiles through the running engine to check launch speed, lifetime and real
 * collisions. Fire copies a template into the scene, and the launch impulse comes once frames run,
 * so a test can still alter the body in between. Two typed tests hold for the four projectile
 * kinds alike; the rest cover single kinds in special situations. Lifetimes are checked by looking
 * shortly before and shortly after the expected end.
 */
#include "CombatFixture.h"
#include "combat/EnemyBulletMover.h"
#include "combat/EnemyMissileMover.h"
#include "combat/MissileMover.h"
#include "combat/PlayerBulletMover.h"

namespace ms::combattest {
namespace {

template <class T> class Projectile : public CombatFixture {};
using Kinds = ::testing::Types<PlayerBulletMover, MissileMover, EnemyBulletMover, EnemyMissileMover>;
TYPED_TEST_SUITE(Projectile, Kinds);

// Speed is left at its default of 80, so a mass of 2 gives 80 / 2 = 40. Gravity is off in Launch
// by default, which keeps the velocity level.
TYPED_TEST(Projectile, ImpulseAlongTheSpawnForwardGivesSpeedOverMass) {
    // Spawned turned right: it flies along +X at Speed / mass.
    auto* shot = this->template Fire<TypeParam>({{0, 50, 0}, Quat::Euler({0, 90, 0}), 2.0f},
                                                [](TypeParam& c) { c.Lifetime = 5; });
    this->Frames(3);
    const Vec3 v = shot->template GetComponent<Rigidbody>()->GetVelocity();
    EXPECT_NEAR(Distance(v, {40, 0, 0}), 0.0f, 1e-3f) << v.x << " " << v.y << " " << v.z;
}

TYPED_TEST(Projectile, RemovesItselfWhenItsLifetimeEnds) {
    this->template Fire<TypeParam>({{0, 50, 0}, {}}, [](TypeParam& c) { c.Lifetime = 2; });
    this->RunFor(1.95);
    EXPECT_EQ(this->Live("Shot").size(), 1u);
    this->RunFor(0.1);
    EXPECT_TRUE(this->Live("Shot").empty());
}

class Flight : public CombatFixture {};

// A lifetime cut to 2 would fail the look at 2.45 seconds, and one rounded up to 3 the look at
// 2.55.
TEST_F(Flight, EnemyBulletLifetimeKeepsItsFraction) {
    Fire<EnemyBulletMover>({{0, 50, 0}, {}}, [](EnemyBulletMover& b) { b.Lifetime = 2.5f; });
    RunFor(2.45);
    EXPECT_EQ(Live("Shot").size(), 1u);
    RunFor(0.1);
    EXPECT_TRUE(Live("Shot").empty());
}

TEST_F(Flight, ImpulseComesOnTopOfAVelocitySetAtSpawn) {
    // The robot shooter sets its bullet's velocity right after spawning it.
    auto* bullet = Fire<EnemyBulletMover>({{0, 50, 0}, {}}, [](EnemyBulletMover& b) { b.Lifetime = 5.0f; });
    // Set before the first frame, so the impulse of 80 at mass 1 is added to it and gives (3, 0,
    // 80). Code that overwrote the velocity would lose the 3.
    bullet->GetComponent<Rigidbody>()->SetVelocity({3, 0, 0});
    Frames(2);
    EXPECT_NEAR(Distance(bullet->GetComponent<Rigidbody>()->GetVelocity(), {3, 0, 80}), 0.0f, 1e-3f);
}

TEST_F(Flight, WithoutABodyItStillGoesAtItsLifetime) {
    GameObject* bare = Make("Bare", {0, 50, 0});
    // Make adds no Rigidbody, so there is nothing to push; the lifetime must run regardless.
    bare->AddComponent<PlayerBulletMover>()->Lifetime = 1;
    Frames(1);
    EXPECT_TRUE(LogHas("PlayerBulletMover.Start on 'Bare': the Rigidbody of 'Bare' is missing"));
    EXPECT_TRUE(RunUntil(1.1, [&] { return Live("Bare").empty(); }));
}

TEST_F(Flight, FastBulletHitsAThinEnemyPlate) {
    // 1600 m/s covers 32 m a physics step: only a swept body meets a plate 0.2 m thick.
    GameObject* plate = Make("Shield", {0, 0, 60}, "Enemy");
    // The plate spans 59.9 to 60.1, while steps of 32 would land at 32 and 64, on either side of
    // it.
    plate->AddComponent<BoxCollider>()->size = {4, 4, 0.2f};
    MuscleCarHealthFunctionality* health = AddEnemyHealth(plate);
    Solid("Backstop", {0, 0, 200})->GetComponent<BoxCollider>()->size = {50, 50, 1};
    // A Ref tests false once its object is removed, so Gone can be asked after the bullet has been
    // destroyed, when a raw pointer would dangle.
    const Ref<Component> bullet =
        Fire<PlayerBulletMover>({{0, 0, 0}, {}, 0.05f}, [](PlayerBulletMover& b) { b.Lifetime = 3; });
    // The limit is far below the lifetime of 3 seconds, so being gone here means it hit something.
    ASSERT_TRUE(RunUntil(0.5, [&] { return Gone(bullet); }));
    EXPECT_FLOAT_EQ(Taken(health), 10.0f);
    EXPECT_EQ(LogCount("Shield"), 1u);
    EXPECT_EQ(LogCount("Backstop"), 0u);
}

TEST_F(Flight, EnemyBulletLandsRollsOnAndHurtsThePlayer) {
    // The floor's top is at height 0. The bullet, of radius 0.1, starts at 0.4 and falls 0.3,
    // which takes about a quarter of a second and 1 m of travel, well short of the player's near
    // face at 3.5.
    GameObject* floor = Solid("Floor", {0, -0.5f, 0});
    floor->GetComponent<BoxCollider>()->size = {40, 1, 40};
    GameObject* player = Solid("Robot", {0, 1, 4}, "Player");
    player->GetComponent<BoxCollider>()->size = {2, 2, 1};
    // 80 / 20 = 4 m/s forward, dropped onto the floor first.
    const Ref<Component> bullet =
        Fire<EnemyBulletMover>({{0, 0.4f, 0}, {}, 20.0f, true}, [](EnemyBulletMover& b) { b.Lifetime = 5.0f; });
    // Ends before the 5-second lifetime, so only a hit can have removed the bullet.
    ASSERT_TRUE(RunUntil(4.0, [&] { return Gone(bullet); }));
    EXPECT_FLOAT_EQ(PlayerTaken(), 0.5f);
    // The floor contact must leave no line in the log.
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Robot"});
}

}  // namespace
}  // namespace ms::combattest
