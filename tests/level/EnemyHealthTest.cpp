/*
 * Kills enemies through ReduceEnemyHealth and checks what follows, both within the call and later
 * on the game clock. Two quick-kill types share one template check that differs only in whether a
 * CarShooter on the enemy is switched off; the gunner needs its own rig and follows a slower
 * sequence. The level is run to its start first, then the test adds its own enemy and, for the
 * timelines, stops just before and just after each delayed event.
 */
#include "enemies/EnemyRobotMover.h"
#include "enemies/EnemyRobotShooter.h"
#include "enemies/MuscleCarHealthFunctionality.h"
#include "enemies/RobotEnemyGorvanHealthFunctionality.h"
#include "platform/navigationcomp/NavMeshAgent.h"

#include "LevelFixture.h"

namespace ms::leveltest {
namespace {

bool IconListed(const GameObject& enemy) {
    const MiniMapIcon* icon = enemy.GetComponent<MiniMapIcon>();
    return icon && !icon->IsRemoved();
}

// The explosion, points, canvas and icon at the kill; the enemy 0.5 s later; the explosion 1 s
// later; the replacement 12.5 s later at the enemy's spawn point.
template <class Health> void CheckQuickKillTimeline(bool silencesCarGun) {
    LevelRun run;
    ASSERT_TRUE(run.RunToLevelStart());
    GameObject* convoy = run.scene().CreateObject("Convoy");
    convoy->transform().SetPosition({0, 0, 7});
    Health* health = run.MakeEnemy<Health>("Target", 3, 10.0f, 25);
    GameObject& enemy = health->gameObject();
    enemy.transform().SetParent(&convoy->transform(), true);
    const Vec3 where = enemy.transform().position();
    CarShooter* gun = enemy.AddComponent<CarShooter>();
    // The level's own wave already has names starting with Enemy, so the replacement is counted
    // against this number. The victim is called Target and does not match the prefix.
    const std::size_t enemiesBefore = run.Live("Enemy").size();

    health->ReduceEnemyHealth(10.0f);  // exactly the remaining health
    health->ReduceEnemyHealth(10.0f);  // same frame: ignored
    health->ReduceEnemyHealth(10.0f);
    EXPECT_TRUE(health->dead);
    EXPECT_EQ(run.ui->currentPoints, 25);
    EXPECT_EQ(run.ui->killCount, 1);
    EXPECT_EQ(run.Live("Blast").size(), 1u);
    EXPECT_FALSE(health->mainCanvas->activeSelf());
    EXPECT_FALSE(IconListed(enemy));
    EXPECT_FALSE(health->IsEnabled());
    EXPECT_EQ(enemy.transform().parent(), nullptr);
    // The convoy stands at z 7, so a detach that carried over the local position instead of the
    // world one would move the enemy and fail here.
    EXPECT_NEAR(enemy.transform().position().z, where.z, 1e-4);
    EXPECT_EQ(gun->IsEnabled(), !silencesCarGun);

    // The steps add up to 0.45 s and 0.55 s, around the removal at 0.5 s, then to 1.05 s for the
    // explosion's end at 1 s.
    run.RunFor(0.45);
    EXPECT_EQ(run.Live("Target").size(), 1u);
    run.RunFor(0.1);
    EXPECT_TRUE(run.Live("Target").empty());
    EXPECT_EQ(run.Live("Blast").size(), 1u);
    run.RunFor(0.5);
    EXPECT_TRUE(run.Live("Blast").empty());

    run.RunFor(11.35);  // 12.4 s
    EXPECT_EQ(run.Live("Enemy").size(), enemiesBefore);
    run.RunFor(0.2);
    const std::vector<GameObject*> enemies = run.Live("Enemy");
    ASSERT_EQ(enemies.size(), enemiesBefore + 1);  // one replacement for three hits
    // Reads the last match as the replacement, which relies on the scene listing objects in
    // creation order; x 30 divided by 10 gives point 3.
    EXPECT_EQ(LevelRun::PointOf(*enemies.back()), 3);
}

TEST(EnemyHealth, MuscleCarKillTimeline) { CheckQuickKillTimeline<MuscleCarHealthFunctionality>(true); }

TEST(EnemyHealth, GorvanKillTimelineLeavesACarGunAlone) {
    CheckQuickKillTimeline<RobotEnemyGorvanHealthFunctionality>(false);
}

TEST(EnemyHealth, ZeroKillsAHundredthLeftDoesNot) {
    struct Case {
        float damage;
        bool dead;
    };
    for (const Case& c : {Case{9.99f, false}, Case{10.0f, true}, Case{25.0f, true}, Case{-5.0f, false}}) {
        SCOPED_TRACE(c.damage);
        LevelRun run;
        ASSERT_TRUE(run.RunToLevelStart());
        MuscleCarHealthFunctionality* health = run.MakeEnemy<MuscleCarHealthFunctionality>("Target", 2, 10.0f, 5);
        health->ReduceEnemyHealth(c.damage);
        EXPECT_EQ(health->dead, c.dead);
        // Health is not clamped at either end: 25 damage leaves -15, and -5 damage raises it to
        // 15, above the starting 10.
        EXPECT_FLOAT_EQ(health->enemyHealth, 10.0f - c.damage);
        EXPECT_EQ(run.ui->currentPoints, c.dead ? 5 : 0);
    }
}

TEST(EnemyHealth, AKillWithoutCompanionsStillCompletes) {
    LevelRun run;
    ASSERT_TRUE(run.RunToLevelStart());
    MuscleCarHealthFunctionality* health = run.MakeEnemy<MuscleCarHealthFunctionality>("Bare", 4, 1.0f, 5);
    GameObject& enemy = health->gameObject();
    Destroy(enemy.GetComponent<SpawnLocation>());
    Destroy(enemy.GetComponent<MiniMapIcon>());
    Destroy(enemy.GetComponent<SphereCollider>());
    // The frame lets the three removals take effect, so the kill meets an enemy whose components
    // are gone, not merely marked for removal.
    run.Frames(1);
    health->ReduceEnemyHealth(1.0f);
    EXPECT_EQ(run.ui->currentPoints, 5);
    EXPECT_TRUE(health->dead);
    run.RunFor(0.6);
    EXPECT_TRUE(run.Live("Bare").empty());
}

struct GunnerRig {
    explicit GunnerRig(LevelRun& run) {
        object = run.scene().CreateObject("Gunner");
        object->AddComponent<Animator>()->controller = run.controller.get();
        mover = object->AddComponent<EnemyRobotMover>();
        agent = object->AddComponent<NavMeshAgent>();
        shooter = object->AddComponent<EnemyRobotShooter>();
        object->AddComponent<SpawnLocation>()->SetIndex(5);
        object->AddComponent<MiniMapIcon>();
        collider = object->AddComponent<SphereCollider>();
        GameObject* canvas = run.scene().CreateObject("HealthCanvas", &object->transform());
        health = object->AddComponent<EnemyFireGroundedRobot>();
        health->enemyHealth = 500.0f;
        health->destroyPoints = 40;
        health->mainCanvas = canvas;
        health->healthSlider = run.scene().CreateObject("HealthBar", &canvas->transform())->AddComponent<Slider>();
        health->healthSlider->SetMaxValue(500.0f);
        health->blast = &run.blastTemplate.root();
    }
    // Raw pointers into the scene, which owns the objects. They are good only until the gunner is
    // removed about 5 s after its kill, so the last checks look it up by name.
    GameObject* object;
    EnemyRobotMover* mover;
    NavMeshAgent* agent;
    EnemyRobotShooter* shooter;
    SphereCollider* collider;
    EnemyFireGroundedRobot* health;
};

TEST(EnemyHealth, RobotGunnerFallsThenExplodesThenGoes) {
    LevelRun run;
    ASSERT_TRUE(run.RunToLevelStart());
    GunnerRig rig(run);
    run.Frames(2);
    EXPECT_EQ(rig.health->eRS.Get(), rig.shooter);
    EXPECT_EQ(rig.shooter->playerTarget.Get(), &run.robot->transform());
    rig.health->enemyHealth = 120.0f;
    run.Frames(1);
    EXPECT_FLOAT_EQ(rig.health->healthSlider->value(), 120.0f);  // the bar follows every frame

    // With 120 left, the first hit of 500 kills and the second must change nothing: 40 points
    // rather than 80, one kill, one Dead trigger.
    rig.health->ReduceEnemyHealth(500.0f);
    rig.health->ReduceEnemyHealth(500.0f);
    const Animator& animator = *rig.object->GetComponent<Animator>();
    EXPECT_EQ(run.ui->currentPoints, 40);
    EXPECT_EQ(run.ui->killCount, 1);
    EXPECT_TRUE(rig.health->dead);
    EXPECT_FALSE(rig.health->mainCanvas->activeSelf());
    EXPECT_FALSE(IconListed(*rig.object));
    EXPECT_EQ(animator.TriggerCount("Dead"), 1);
    // The controller starts Shoot as true, so false here means it was actively cleared.
    EXPECT_FALSE(animator.GetBool("Shoot"));
    EXPECT_FALSE(rig.mover->IsEnabled());
    EXPECT_FALSE(rig.agent->IsEnabled());
    EXPECT_FALSE(rig.health->IsEnabled());
    EXPECT_TRUE(run.Live("Blast").empty());

    // The steps stop at 1.95 s and 2.05 s, around the explosion at 2 s, and later at 4.9 s and 5.1
    // s, around the removal at 5 s. The collider stays on until the explosion.
    run.RunFor(1.95);
    EXPECT_TRUE(run.Live("Blast").empty());
    EXPECT_TRUE(rig.collider->IsEnabled());
    run.RunFor(0.1);
    EXPECT_EQ(run.Live("Blast").size(), 1u);
    EXPECT_FALSE(rig.collider->IsEnabled());
    run.RunFor(2.85);  // 4.9 s
    EXPECT_EQ(run.Live("Gunner").size(), 1u);
    run.RunFor(0.2);
    EXPECT_TRUE(run.Live("Gunner").empty());
    EXPECT_EQ(run.Live("Blast").size(), 1u);  // the enemy leaves its explosion
}

TEST(EnemyHealth, RobotGunnerBarFacesThePlayersRig) {
    LevelRun run;
    ASSERT_TRUE(run.RunToLevelStart());
    GameObject* rigRoot = run.scene().CreateObject("PlayerRig");
    rigRoot->transform().SetPosition({0, 0, 100});
    // The robot stands at z -50 and its new parent at 100, on opposite sides of the gunner, so a
    // bar turned to the robot itself would give a cosine near -1.
    run.robot->transform().SetParent(&rigRoot->transform(), true);
    GunnerRig rig(run);
    run.Frames(2);
    const Transform& canvas = rig.health->mainCanvas->transform();
    const Vec3 toRig = rigRoot->transform().position() - canvas.position();
    const Vec3 forward = canvas.forward();
    // Only toRig is divided by its length because forward is already a unit vector; 0.999 allows
    // about 2.6 degrees of error.
    const float cosine = (forward.x * toRig.x + forward.y * toRig.y + forward.z * toRig.z) /
                         std::sqrt(toRig.x * toRig.x + toRig.y * toRig.y + toRig.z * toRig.z);
    EXPECT_GT(cosine, 0.999f);
}

}  // namespace
}  // namespace ms::leveltest
