/*
 * Checks what enemy bullets and missiles do on contact with the player, other enemies and scenery.
 * Most hits are delivered by hand: Resting spawns a projectile with no speed, Touch describes the
 * contact and Hit passes it to the collision hook, so no flight or physics timing is involved.
 * Damage is then read from the health that remains, and removal through Gone or Live. The bullet
 * tests are written out singly, while the missile test runs over a table of targets.
 */
#include "CaseName.h"
#include "CombatFixture.h"
#include "combat/EnemyBulletMover.h"
#include "combat/EnemyMissileMover.h"
#include "platform/view/HitFlash.h"
#include "platform/view/ScreenFlash.h"

namespace ms::combattest {
namespace {

class EnemyBullet : public CombatFixture {};

TEST_F(EnemyBullet, HurtPlayerFlashesAndReddensTheScreenByTheDamage) {
    GameObject* player = Solid("Robot", {10, 0, 0}, "Player");
    gm->activePlayer = player;
    ScreenFlash::Reset();
    // Each shot needs a new bullet, since hitting the player uses one up.
    auto shoot = [&](float damage) {
        auto* bullet = Resting<EnemyBulletMover>([&](EnemyBulletMover& b) {
            b.Lifetime = 5.0f;
            b.enemyDamage = damage;
        });
        Hit(bullet, Touch(player));
    };
    shoot(2);
    const float light = ScreenFlash::Current().a;
    EXPECT_GT(light, 0.0f);
    // The test never adds a HitFlash to the player, so finding one shows that the hit put it
    // there.
    ASSERT_NE(player->GetComponent<HitFlash>(), nullptr);
    EXPECT_GT(player->GetComponent<HitFlash>()->left, 0.0f);
    // Clears the first flash, so the second reading comes from the heavier hit alone.
    ScreenFlash::Reset();
    shoot(40);
    EXPECT_GT(ScreenFlash::Current().a, light);
    ScreenFlash::Reset();
}

TEST_F(EnemyBullet, SurvivesAWallAndThenHurtsThePlayerOnce) {
    GameObject* wall = Solid("Wall", {0, 0, 10});
    GameObject* enemy = Solid("Enemy", {0, 0, 20}, "Enemy");
    MuscleCarHealthFunctionality* enemyHealth = AddEnemyHealth(enemy);
    GameObject* player = Solid("Robot", {10, 0, 0}, "Player");
    auto* bullet = Resting<EnemyBulletMover>([](EnemyBulletMover& b) { b.Lifetime = 5.0f; });
    // Resting leaves the bullet 50 up. At the origin, the direction to the player at (10, 0, 0) is
    // exactly +X, which the facing check below relies on.
    bullet->transform().SetPosition({0, 0, 0});

    Hit(bullet, Touch(wall));
    Hit(bullet, Touch(enemy));  // enemies do not hurt each other
    // Gives a removal wrongly requested by either contact time to happen before the check.
    Frames(2);
    EXPECT_FALSE(Gone(bullet));
    EXPECT_TRUE(LogLines().empty());
    EXPECT_FLOAT_EQ(PlayerTaken(), 0.0f);
    EXPECT_FLOAT_EQ(Taken(enemyHealth), 0.0f);

    Hit(bullet, Touch(player));
    Hit(bullet, Touch(player));  // same step: already on its way out
    EXPECT_FLOAT_EQ(PlayerTaken(), 0.5f);  // the class amount
    EXPECT_TRUE(gm->warning->gameObject().activeSelf());
    // The single line also confirms that the second contact was not processed.
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Robot"});
    EXPECT_NEAR(Distance(bullet->transform().forward(), {1, 0, 0}), 0.0f, 1e-4f);  // turned to the player
    EXPECT_TRUE(Gone(bullet));
}

TEST_F(EnemyBullet, PlayerHitWithoutALevelRunStopsAndTheBulletStays) {
    ::ms::Destroy(&gm->gameObject());
    // The manager is removed during this frame, which clears the static instance checked next.
    Frames(1);
    ASSERT_FALSE(GameManager::instance);
    GameObject* player = Solid("Robot", {10, 0, 0}, "Player");
    auto* bullet = Resting<EnemyBulletMover>([](EnemyBulletMover& b) { b.Lifetime = 1.0f; });
    // Hit runs the hook inside GuardedCall, so the exception ends up in the log instead of leaving
    // the test.
    Hit(bullet, Touch(player));
    EXPECT_FALSE(Gone(bullet));
    EXPECT_TRUE(LogHas("MissingReferenceException in EnemyBulletMover.OnCollisionEnter on 'Shot'"));
    // The failed hit must not cancel the one-second lifetime, which still removes the bullet.
    EXPECT_TRUE(RunUntil(1.1, [&] { return Live("Shot").empty(); }));
}

struct MissileCase {
    const char* name;
    const char* tag;
    bool withEffect;
    float playerTakes;
};
// GoogleTest calls this to show a failing parameter by its name.
void PrintTo(const MissileCase& c, std::ostream* os) { *os << c.name; }

class EnemyMissile : public CombatFixture, public ::testing::WithParamInterface<MissileCase> {};

TEST_P(EnemyMissile, ExplodesAtAnyContactAndHurtsOnlyThePlayer) {
    const MissileCase& p = GetParam();
    GameObject* target = Solid("Target", {0, 0, 10}, p.tag);
    if (std::string(p.tag) == "Enemy") AddEnemyHealth(target);
    auto* missile = Resting<EnemyMissileMover>([&](EnemyMissileMover& m) {
        m.Lifetime = 5;
        if (p.withEffect) m.collisionEffect = &effect.root();
    });
    Hit(missile, Touch(target));
    // A repeated contact must add neither damage nor a second effect; the exact amounts below
    // would show either.
    Hit(missile, Touch(target));
    EXPECT_FLOAT_EQ(PlayerTaken(), p.playerTakes);
    EXPECT_TRUE(Gone(missile));
    EXPECT_EQ(Live("Boom").size(), p.withEffect ? 1u : 0u);
    // Long enough for the effect to have removed itself as well.
    RunFor(1.05);
    EXPECT_TRUE(Live("Boom").empty());
    // Only the "Enemy" case has this component, so the other cases skip the check.
    if (auto* h = target->GetComponent<MuscleCarHealthFunctionality>()) {
        EXPECT_FLOAT_EQ(Taken(h), 0.0f);
    }
}

// The player loses 10 with or without the effect, so the damage does not depend on it.
INSTANTIATE_TEST_SUITE_P(Cases, EnemyMissile,
                         ::testing::Values(MissileCase{"Player", "Player", true, 10},
                                           MissileCase{"PlayerWithoutEffect", "Player", false, 10},
                                           MissileCase{"Ground", "Untagged", true, 0},
                                           MissileCase{"AnotherEnemy", "Enemy", true, 0}),
                         test::CaseName());

}  // namespace
}  // namespace ms::combattest
