/*
 * Checks how the player's bullets and missiles choose what to hurt and when they disappear.
 * Projectiles come from the fixture's Resting and Fire helpers, with a lambda to set their fields,
 * and contacts are handed to them through Hit. A hit that completes deals its damage and removes
 * the projectile; one that finds its tagged target without the needed component logs a failure and
 * leaves the projectile to its lifetime. The tests also cover a second contact in the same step
 * and the effects spawned at the hit.
 */
#include "CaseName.h"
#include "CombatFixture.h"
#include "combat/MissileMover.h"
#include "combat/PlayerBulletMover.h"
#include "platform/view/HitFlash.h"

namespace ms::combattest {
namespace {

enum class CarAt { None, Self, Child };

struct BulletCase {
    const char* name;
    const char* tag;
    bool enemyHealth;  // the object hit carries MuscleCarHealthFunctionality
    CarAt car;
    float enemyTakes;
    float carTakes;
    bool removedByHit;
    const char* failure;  // part of the logged failure line, or "" for none
};
void PrintTo(const BulletCase& c, std::ostream* os) { *os << c.name; }

class BulletRouting : public CombatFixture, public ::testing::WithParamInterface<BulletCase> {};

TEST_P(BulletRouting, RoutesByTheTagOfTheObjectHit) {
    const BulletCase& p = GetParam();
    GameObject* target = Solid("Target", {0, 0, 10}, p.tag);
    MuscleCarHealthFunctionality* health = p.enemyHealth ? AddEnemyHealth(target) : nullptr;
    CarDamage* car = nullptr;
    if (p.car == CarAt::Self) car = target->AddComponent<CarDamage>();
    // Places CarDamage two levels down, Target to Chassis to Body, so a search of direct children
    // alone would miss it.
    if (p.car == CarAt::Child) car = Make("Body", {}, "Untagged", Make("Chassis", {}, "Untagged", target))->AddComponent<CarDamage>();
    // Another enemy stays untouched whatever the bullet hits.
    MuscleCarHealthFunctionality* bystander = AddEnemyHealth(Solid("Bystander", {5, 0, 10}, "Enemy"));

    // Held through a Ref because frames run after the hit, when the bullet may already have been
    // removed.
    const Ref<Component> bullet = Resting<PlayerBulletMover>([](PlayerBulletMover& b) {
        b.Lifetime = 3;
        b.damage = 25.0f;
    });
    Hit(bullet.Get(), Touch(target));
    Frames(1);

    EXPECT_EQ(LogCount("Target"), 1u);  // the name of the object hit, whatever it is
    if (health) {
        EXPECT_FLOAT_EQ(Taken(health), p.enemyTakes);
    }
    if (car) {
        // Compares the whole list, so the same damage dealt in two parts, or a second entry, would
        // fail.
        EXPECT_EQ(car->taken, (p.carTakes > 0 ? std::vector<float>{p.carTakes} : std::vector<float>{}));
    }
    EXPECT_FLOAT_EQ(Taken(bystander), 0.0f);
    EXPECT_EQ(Gone(bullet), p.removedByHit);
    if (*p.failure) {
        EXPECT_TRUE(LogHas(p.failure)) << p.failure;
    }
    if (!p.removedByHit) {
        // Stopped at the missing component: it still goes when its lifetime ends.
        EXPECT_TRUE(RunUntil(3.1, [&] { return Live("Shot").empty(); }));
        // RunUntil would also succeed if the bullet vanished early; this makes sure it lasted its
        // full 3 seconds.
        EXPECT_GE(Time::time(), 3.0);
    }
}

// The tag alone decides the route. A "TrafficCar" that also has enemy health loses 25 from
// CarDamage and nothing from that health, and when it has no CarDamage the bullet does not fall
// back to the health but fails and flies on. Objects with other tags take no damage whatever
// components they carry, though the bullet is still removed.
INSTANTIATE_TEST_SUITE_P(
    Cases, BulletRouting,
    ::testing::Values(
        BulletCase{"Enemy", "Enemy", true, CarAt::None, 25, 0, true, ""},
        BulletCase{"EnemyWithCarDamageToo", "Enemy", true, CarAt::Self, 25, 0, true, ""},
        BulletCase{"TrafficCarOnItself", "TrafficCar", false, CarAt::Self, 0, 25, true, ""},
        BulletCase{"TrafficCarOnAGrandchild", "TrafficCar", false, CarAt::Child, 0, 25, true, ""},
        BulletCase{"TrafficCarWithEnemyHealth", "TrafficCar", true, CarAt::Child, 0, 25, true, ""},
        BulletCase{"UntaggedWall", "Untagged", true, CarAt::Self, 0, 0, true, ""},
        BulletCase{"CarTagIsNotTraffic", "Car", false, CarAt::Self, 0, 0, true, ""},
        BulletCase{"EnemyWithoutHealth", "Enemy", false, CarAt::None, 0, 0, false,
                   "MuscleCarHealthFunctionality on 'Target' is missing"},
        BulletCase{"TrafficCarWithoutCarDamage", "TrafficCar", true, CarAt::None, 0, 0, false,
                   "CarDamage on or below 'Target' is missing"}),
    test::CaseName());

class PlayerBullet : public CombatFixture {};

TEST_F(PlayerBullet, EnemyTagOnAChildColliderIsNotTheObjectHit) {
    // The touched collider's tag does not count for a bullet: only the body's owner's.
    GameObject* enemy = Solid("Enemy", {0, 0, 10});
    MuscleCarHealthFunctionality* health = AddEnemyHealth(enemy);
    // Melee volumes count a limb tagged like this as an enemy; a bullet does not, and logs the
    // owner's name, "Enemy", instead.
    GameObject* arm = Solid("Arm", {0, 1, 10}, "Enemy", enemy);
    auto* bullet = Resting<PlayerBulletMover>();
    Hit(bullet, Touch(arm, enemy));
    EXPECT_FLOAT_EQ(Taken(health), 0.0f);
    EXPECT_EQ(LogCount("Enemy"), 1u);
    EXPECT_TRUE(Gone(bullet));
}

// No frame runs between the two contacts, so the bullet must remember that it has hit. The second
// contact may not even log its target's name.
TEST_F(PlayerBullet, TwoContactsInOneStepAreOneHit) {
    MuscleCarHealthFunctionality* first = AddEnemyHealth(Solid("First", {0, 0, 10}, "Enemy"));
    MuscleCarHealthFunctionality* second = AddEnemyHealth(Solid("Second", {3, 0, 10}, "Enemy"));
    auto* bullet = Resting<PlayerBulletMover>();
    Hit(bullet, Touch(&first->gameObject()));
    Hit(bullet, Touch(&second->gameObject()));
    EXPECT_FLOAT_EQ(Taken(first), 10.0f);
    EXPECT_FLOAT_EQ(Taken(second), 0.0f);
    EXPECT_EQ(LogCount("Second"), 0u);
}

TEST_F(PlayerBullet, HurtBodiesFlashAndTakeTheHitEffectAnythingElseTheImpactEffect) {
    Template sparks{"Sparks"};
    GameObject* enemy = Solid("Enemy", {0, 0, 10}, "Enemy");
    AddEnemyHealth(enemy);
    GameObject* wall = Solid("Wall", {0, 0, 20});
    // Apart, so the two resting rounds do not touch each other.
    auto bullet = [&](float x) {
        // With a speed of 0 the rounds stay where they are put, x 0 and x 20, and meet only the
        // contacts handed to them.
        return Fire<PlayerBulletMover>({{x, 50, 0}, {}}, [&](PlayerBulletMover& b) {
            b.Lifetime = 3;
            b.Speed = 0;
            b.hitEffect = &effect.root();
            b.impactEffect = &sparks.root();
        });
    };
    PlayerBulletMover* first = bullet(0);
    PlayerBulletMover* second = bullet(20);
    Frames(1);
    Hit(first, Touch(enemy));
    EXPECT_EQ(Live("Boom").size(), 1u);
    EXPECT_TRUE(Live("Sparks").empty());
    const HitFlash* flash = enemy->GetComponent<HitFlash>();
    // The flash is read through this pointer next, so a missing component must end the test here.
    ASSERT_NE(flash, nullptr);
    EXPECT_GT(flash->left, 0.0f);
    Hit(second, Touch(wall));
    EXPECT_EQ(Live("Sparks").size(), 1u);
    // Still the one from the enemy hit: the wall added sparks but no second hit effect.
    EXPECT_EQ(Live("Boom").size(), 1u);
    EXPECT_EQ(wall->GetComponent<HitFlash>(), nullptr);  // scenery does not glow
    // Just over a second is enough for the impact effect to clear itself away.
    RunFor(1.1);
    EXPECT_TRUE(Live("Sparks").empty());
}

class Missile : public CombatFixture {};

TEST_F(Missile, EnemyHitDamagesAndExplodesWhereTheMissileIsForOneSecond) {
    MuscleCarHealthFunctionality* enemy = AddEnemyHealth(Solid("Enemy", {0, 0, 10}, "Enemy"));
    auto* missile = Resting<MissileMover>([&](MissileMover& m) {
        m.Lifetime = 5;
        m.damage = 40.0f;
        m.collisionEffect = &effect.root();
    });
    // Turned 90 degrees about the vertical axis, the missile faces (1, 0, 0), which is the forward
    // direction expected of the blast below.
    missile->transform().SetPositionAndRotation({1, 2, 3}, Quat::Euler({0, 90, 0}));
    Hit(missile, Touch(&enemy->gameObject()));
    Hit(missile, Touch(&enemy->gameObject()));  // same step: no second blast, no second damage

    EXPECT_FLOAT_EQ(Taken(enemy), 40.0f);
    // Must stop the test when no blast exists, since the next line takes the first element.
    ASSERT_EQ(Live("Boom").size(), 1u);
    // A reference into the live blast, so it may be used only before the frames below remove it.
    const Transform& blast = Live("Boom")[0]->transform();
    EXPECT_NEAR(Distance(blast.position(), {1, 2, 3}), 0.0f, 1e-4f);
    EXPECT_NEAR(Distance(blast.forward(), {1, 0, 0}), 0.0f, 1e-4f);
    EXPECT_TRUE(Gone(missile));
    // Checks at 0.9 and then 1.1 seconds, one on each side of the blast's one-second life.
    RunFor(0.9);
    EXPECT_EQ(Live("Boom").size(), 1u);
    RunFor(0.2);
    EXPECT_TRUE(Live("Boom").empty());
}

TEST_F(Missile, AnythingElseIsHarmlessAndWithoutAnEffectItJustGoes) {
    GameObject* car = Solid("Car", {0, 0, 10}, "TrafficCar");  // cars notice the "Missile" tag themselves
    CarDamage* carDamage = car->AddComponent<CarDamage>();
    auto* missile = Resting<MissileMover>();
    Hit(missile, Touch(car));
    Frames(1);
    EXPECT_TRUE(carDamage->taken.empty());
    EXPECT_TRUE(Live("Shot").empty());
    EXPECT_TRUE(Live("Boom").empty());
}

// The missing component ends the handler before the explosion and the removal, so neither happens
// and the missile lasts until its 2-second lifetime runs out.
TEST_F(Missile, EnemyWithoutHealthStopsTheHitSoTheMissileFliesOn) {
    GameObject* enemy = Solid("Enemy", {0, 0, 10}, "Enemy");
    auto* missile = Resting<MissileMover>([&](MissileMover& m) {
        m.Lifetime = 2;
        m.collisionEffect = &effect.root();
    });
    Hit(missile, Touch(enemy));
    EXPECT_FALSE(Gone(missile));
    EXPECT_TRUE(Live("Boom").empty());
    EXPECT_TRUE(LogHas("MissingReferenceException in MissileMover.OnCollisionEnter on 'Shot'"));
    EXPECT_TRUE(RunUntil(2.1, [&] { return Live("Shot").empty(); }));
}

}  // namespace
}  // namespace ms::combattest
