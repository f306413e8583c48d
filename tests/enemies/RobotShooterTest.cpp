#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "CaseName.h"
#include "RobotShooterFixture.h"
#include "enemies/MuscleCarHealthFunctionality.h"
#include "platform/core/TypeInfo.h"

namespace ms::enemytest {
namespace {

constexpr float kEps = 1e-4f;

Vec3 Flat(const Vec3& v) { return {v.x, 0, v.z}; }
float FlatDistance(const Vec3& a, const Vec3& b) { return Flat(a - b).Length(); }

// An attacking robot that stands 20 units east of the player's usual start, facing +X.
Robot Attacker(ShooterWorld& w, float health = 300.0f) {
    Robot r = w.AddRobot({40, 0, -30}, health);
    r.object->transform().SetRotation(Quat::Euler({0, 90, 0}));
    r.shooter->isTarget = true;
    w.run.Frames(1);  // start hooks
    return r;
}

// ---- the 29 / 30 / 31 unit rule ----

struct RangeCase {
    const char* name;
    float before;  // distance of the frame before (0: none)
    float distance;
    bool shoot, walk;
    float move;
    bool sphereOn;
};

class AttackRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(AttackRange, StandsInsideRunsOutsideAndKeepsItsStateAtExactlyThirty) {
    const RangeCase& c = GetParam();
    ShooterWorld w;
    Robot r = Attacker(w);
    if (c.before > 0) {
        w.PlacePlayerAt(r, c.before);
        w.run.Frames(1);
    }
    w.PlacePlayerAt(r, c.distance);
    w.run.Frames(1);

    EXPECT_EQ(r.Bool("Shoot"), c.shoot);
    EXPECT_EQ(r.Bool("StartWalk"), c.walk);
    EXPECT_FLOAT_EQ(r.Float("Move"), c.move);
    EXPECT_EQ(r.sphere->IsEnabled(), c.sphereOn);
    if (c.walk) {
        EXPECT_FLOAT_EQ(r.agent->speed, 10.0f);
        EXPECT_FLOAT_EQ(r.agent->acceleration, 8.0f);
        EXPECT_FALSE(r.agent->isStopped);
    } else {
        EXPECT_TRUE(r.agent->isStopped);
        EXPECT_FLOAT_EQ(r.agent->acceleration, 100.0f);
        // Turned from +X to face the player, who stands along +Z.
        EXPECT_GT(Dot(r.object->transform().forward(), Vec3{0, 0, 1}), 0.999f);
    }
}

INSTANTIATE_TEST_SUITE_P(RobotShooter, AttackRange,
                         ::testing::Values(RangeCase{"At29", 0, 29, true, false, 0, false},
                                           RangeCase{"At31", 0, 31, false, true, 1, true},
                                           RangeCase{"At30AfterStanding", 29, 30, true, false, 0, false},
                                           RangeCase{"At30AfterRunning", 31, 30, false, true, 1, true}),
                         test::CaseName());

// ---- detection ----

struct DetectCase {
    const char* name;
    const char* tag;
    bool robotForm;    // the collider's object carries the robot form's controller
    bool targetOther;  // the designer allowed other colliders to start the attack
    bool attacks, walks, sphereOn;
};

class Detection : public ::testing::TestWithParam<DetectCase> {};

TEST_P(Detection, ThePlayerOrWithTargetOtherAnyColliderStartsTheAttack) {
    const DetectCase& c = GetParam();
    ShooterWorld w;
    Robot r = w.AddRobot({40, 0, -30});
    w.run.Frames(1);
    GameObject* other = w.run.scene().CreateObject("Visitor");
    other->SetTag(c.tag);
    if (c.robotForm) {
        const TypeInfo* form = TypeInfo::Find("PlayerShootingControls");
        ASSERT_NE(form, nullptr);
        other->AddComponent(*form);
    }
    BoxCollider* collider = other->AddComponent<BoxCollider>();
    if (c.targetOther) r.shooter->targetOther = &w.run.playerPosition->transform();

    Contact contact;
    contact.collider = collider;
    contact.gameObject = other;
    contact.hitObject = other;
    r.shooter->OnTriggerEnter(contact);

    EXPECT_EQ(r.shooter->isTarget, c.attacks);
    EXPECT_EQ(r.shooter->isWalker, c.walks);
    EXPECT_EQ(r.sphere->IsEnabled(), c.sphereOn);
}

INSTANTIATE_TEST_SUITE_P(
    RobotShooter, Detection,
    ::testing::Values(DetectCase{"RobotForm", "Player", true, false, true, true, false},
                      DetectCase{"OtherForm", "Player", false, false, true, true, true},
                      DetectCase{"OtherColliderWithTargetOther", "Civilian", false, true, true, false, true},
                      DetectCase{"OtherColliderAlone", "Civilian", false, false, false, false, true}),
    test::CaseName());

// A robot without the walker flag stands until the player walks into its trigger volume; then it
// chases on the mesh, halts inside 30 units, faces the player and its shooting loop fires shots
// from the muzzle; when the player runs off, out of the volume, it chases again.
TEST(RobotShooter, IdleUntilDetectedThenChasesHaltsAndFires) {
    ShooterWorld w;
    Robot r = w.AddRobot({40, 0, -30});
    w.GivePlayerCollider();
    w.PlacePlayer({40, 0, -75});  // 45 units away, outside the volume
    w.run.Frames(1);
    const Vec3 start = r.position();
    w.run.RunFor(1.0);
    EXPECT_FALSE(r.shooter->isTarget);
    EXPECT_FALSE(r.Bool("StartWalk"));
    EXPECT_LT(FlatDistance(r.position(), start), kEps);
    EXPECT_EQ(w.ShotCount(), 0);

    w.PlacePlayer({40, 0, -66});  // 36 units away, inside the volume
    w.run.Frames(3);
    ASSERT_TRUE(r.shooter->isTarget);
    EXPECT_TRUE(r.shooter->isWalker);
    EXPECT_TRUE(r.sphere->IsEnabled());  // on while chasing
    ASSERT_TRUE(w.run.RunUntil(3.0, [&] { return w.DistanceToPlayer(r) < 30.0f; }));
    EXPECT_TRUE(r.Bool("StartWalk"));
    EXPECT_GT(Flat(r.agent->velocity).Length(), 1.0f);

    w.run.RunFor(0.5);
    const Vec3 halted = r.position();
    w.run.RunFor(1.0);
    EXPECT_LT(FlatDistance(r.position(), halted), 0.05f);
    EXPECT_GT(w.DistanceToPlayer(r), 28.0f);
    EXPECT_FALSE(r.sphere->IsEnabled());
    EXPECT_TRUE(r.Bool("Shoot"));
    EXPECT_FALSE(r.Bool("StartWalk"));
    const Vec3 toPlayer = Flat(w.player->transform().position() - r.position()).Normalized();
    EXPECT_GT(Dot(r.object->transform().forward(), toPlayer), 0.99f);

    // The loop fires once per 0.6 s cycle; each shot leaves the muzzle along its forward direction.
    const std::vector<GameObject*> shots = w.run.Live("Bullet");
    ASSERT_GE(shots.size(), 2u);
    const Vec3 velocity = shots.back()->GetComponent<Rigidbody>()->GetVelocity();
    EXPECT_LT((velocity - r.muzzle->forward() * 40.0f).Length(), 0.1f);

    w.PlacePlayer({40, 0, -80});
    w.run.RunFor(0.5);
    EXPECT_TRUE(r.shooter->isTarget);
    EXPECT_TRUE(r.Bool("StartWalk"));
    EXPECT_FALSE(r.Bool("Shoot"));
    EXPECT_FLOAT_EQ(r.agent->speed, 10.0f);
}

TEST(RobotShooter, EachShotTakesTheMuzzlePoseAndSpeed) {
    ShooterWorld w;
    Robot r = Attacker(w);
    r.muzzle->SetLocalRotation(Quat::Euler({-10, 20, 0}));
    r.shooter->EnemyShoot();
    const std::vector<GameObject*> shots = w.run.Live("Bullet");
    ASSERT_EQ(shots.size(), 1u);
    const Transform& shot = shots[0]->transform();
    EXPECT_LT((shot.position() - r.muzzle->position()).Length(), kEps);
    EXPECT_GT(Dot(shot.forward(), r.muzzle->forward()), 0.9999f);
    EXPECT_LT((shots[0]->GetComponent<Rigidbody>()->GetVelocity() - r.muzzle->forward() * 40.0f).Length(), 0.01f);

    // A shot template without a physics body: the shot appears, the call stops with a line naming it.
    Template bare("Bullet");
    r.shooter->bulletParticle = &bare.root();
    const std::size_t from = Log::LineCount();
    r.shooter->Invoke("EnemyShoot", 0.0f);
    w.run.Frames(1);
    EXPECT_EQ(w.ShotCount(), 2);
    bool named = false;
    for (const std::string& line : Log::LinesSince(from)) named |= line.find("Rigidbody on the shot") != std::string::npos;
    EXPECT_TRUE(named);
}

// ---- patrol ----

// Walks at 2.5 towards waypoint 0 while it is farther than 30 units; from then on, every frame that
// starts within 30 units of the current waypoint draws a different index, and no other frame does.
TEST(RobotShooter, PatrolsAndNeverRedrawsTheSameWaypoint) {
    RunSetup setup = ShooterWorld::Quiet();
    setup.spawnPoints = 3;  // x = 0, 10, 20: often all within 30 units, so draws come often
    ShooterWorld w(setup);
    Robot r = w.AddRobot({0, 0, -45});
    r.shooter->isWalker = true;
    w.run.Frames(1);
    const std::vector<Ref<Transform>>& route = r.shooter->wayPoint.wP;
    ASSERT_EQ(route.size(), 3u);
    for (std::size_t i = 0; i < route.size(); ++i) EXPECT_EQ(route[i].Get(), w.run.spawnPoints->transform().GetChild(int(i)));

    w.run.RunFor(2.0);
    EXPECT_EQ(r.shooter->random, 0);
    EXPECT_TRUE(r.Bool("StartWalk"));
    EXPECT_FALSE(r.Bool("Shoot"));
    EXPECT_FLOAT_EQ(r.agent->speed, 2.5f);
    EXPECT_FLOAT_EQ(r.agent->acceleration, 8.0f);
    EXPECT_NEAR(Flat(r.agent->velocity).Length(), 2.5f, 0.1f);
    EXPECT_LT(Distance(r.position(), route[0]->position()), 41.0f);

    int draws = 0;
    std::set<int> visited;
    for (int frame = 0; frame < 60 * 12; ++frame) {
        const int before = r.shooter->random;
        const bool within = Distance(r.position(), route[static_cast<std::size_t>(before)]->position()) < 30.0f;
        w.run.Frames(1);
        const int after = r.shooter->random;
        ASSERT_GE(after, 0);
        ASSERT_LT(after, 3);
        if (within) {
            ASSERT_NE(after, before) << "frame " << frame;
            ++draws;
        } else {
            ASSERT_EQ(after, before) << "frame " << frame;
        }
        visited.insert(after);
    }
    EXPECT_GE(draws, 100);
    EXPECT_EQ(visited.size(), 3u);
    EXPECT_LT(FlatDistance(r.agent->destination, route[static_cast<std::size_t>(r.shooter->random)]->position()), 0.5f);
}

TEST(RobotShooter, SingleWaypointIsKeptWithoutRedrawing) {
    RunSetup setup = ShooterWorld::Quiet();
    setup.spawnPoints = 1;
    ShooterWorld w(setup);
    Robot r = w.AddRobot({0, 0, -10});
    r.shooter->isWalker = true;
    w.run.RunFor(1.0);
    ASSERT_EQ(r.shooter->wayPoint.wP.size(), 1u);
    EXPECT_EQ(r.shooter->random, 0);
    EXPECT_TRUE(r.Bool("StartWalk"));
    EXPECT_LT(FlatDistance(r.agent->destination, r.shooter->wayPoint.wP[0]->position()), 0.5f);
}

// ---- what stops the shooting ----

TEST(RobotShooter, GameOverEndsTheShootingLoopAndElectricutedSuspendsTheAttack) {
    {
        ShooterWorld w;
        Robot r = Attacker(w);
        w.PlacePlayerAt(r, 20);
        w.run.Frames(1);
        ASSERT_TRUE(r.Bool("Shoot"));
        w.run.gm->gameOver = true;
        w.run.Frames(1);
        EXPECT_FALSE(r.Bool("Shoot"));
        EXPECT_FALSE(r.Bool("StartWalk"));
    }
    {
        ShooterWorld w;
        Robot r = Attacker(w);
        w.PlacePlayerAt(r, 20);
        w.run.Frames(1);
        r.animator->SetBool("Electricuted", true);
        w.PlacePlayerAt(r, 45);  // would start a chase
        w.run.Frames(10);
        EXPECT_FALSE(r.Bool("Shoot"));
        EXPECT_FALSE(r.Bool("StartWalk"));
        EXPECT_FALSE(r.sphere->IsEnabled());
        EXPECT_TRUE(r.agent->isStopped);
        r.animator->SetBool("Electricuted", false);
        w.run.Frames(1);
        EXPECT_TRUE(r.Bool("StartWalk"));
    }
}

// ---- knock-down and death ----

struct KnockCase {
    float health;
    bool killed;
};

class KnockDown : public ::testing::TestWithParam<KnockCase> {};

TEST_P(KnockDown, FallsUnderPhysicsAndTakesFiveHundred) {
    const KnockCase& c = GetParam();
    ShooterWorld w;
    Robot r = Attacker(w, c.health);
    const int pointsBefore = w.run.ui->currentPoints;
    r.shooter->DisableThings();

    EXPECT_FALSE(r.agent->IsEnabled());
    EXPECT_FALSE(r.agent->isOnNavMesh);
    EXPECT_FALSE(r.body->isKinematic);
    // 5 backwards and 5 up, for a body of mass 1.
    const Vec3 expected = r.object->transform().forward() * -5.0f + Vec3{0, 5, 0};
    EXPECT_LT((r.body->GetVelocity() - expected).Length(), 0.01f);
    EXPECT_EQ(r.health->dead, c.killed);
    EXPECT_EQ(r.animator->TriggerCount("Dead"), c.killed ? 1 : 0);
    EXPECT_EQ(w.run.ui->currentPoints - pointsBefore, c.killed ? 40 : 0);
    if (!c.killed) {
        EXPECT_FLOAT_EQ(r.health->enemyHealth, c.health - 500.0f);
    }

    w.run.Frames(2);
    EXPECT_GT(r.position().y, 0.0f);  // thrown up
    EXPECT_FALSE(r.agent->IsEnabled());
}

INSTANTIATE_TEST_SUITE_P(RobotShooter, KnockDown,
                         ::testing::Values(KnockCase{300, true}, KnockCase{500, true}, KnockCase{501, false},
                                           KnockCase{800, false}),
                         [](const auto& info) {
                             return "Health" + std::to_string(static_cast<int>(info.param.health));
                         });

TEST(RobotShooter, MoverDisableThingsStopsTheAgent) {
    ShooterWorld w;
    Robot r = Attacker(w);
    w.PlacePlayerAt(r, 45);
    w.run.Frames(5);
    r.mover->DisableThings();
    EXPECT_FALSE(r.agent->IsEnabled());
    const Vec3 at = r.position();
    w.run.RunFor(0.5);
    EXPECT_LT(FlatDistance(r.position(), at), kEps);
    EXPECT_TRUE(r.Bool("StartWalk"));  // the parameters are still set
}

// After the kill the robot keeps its per-frame step: it never takes the shooting pose again, and
// while the player is farther than 30 units the chase parameters are still set.
TEST(RobotShooter, ADeadRobotNeverShootsAgain) {
    ShooterWorld w;
    Robot r = Attacker(w);
    w.PlacePlayerAt(r, 20);
    w.run.Frames(1);
    ASSERT_TRUE(r.Bool("Shoot"));
    r.health->ReduceEnemyHealth(1000.0f);
    const Vec3 at = r.position();
    w.run.RunFor(1.0);
    EXPECT_FALSE(r.Bool("Shoot"));
    EXPECT_EQ(w.ShotCount(), 0);
    w.PlacePlayerAt(r, 40);
    w.run.Frames(1);
    EXPECT_TRUE(r.Bool("StartWalk"));
    EXPECT_FLOAT_EQ(r.Float("Move"), 1.0f);
    w.run.RunFor(0.5);
    EXPECT_LT(FlatDistance(r.position(), at), kEps);
}

// The gunner's template carries two health components: the knock-down health and the one the
// player's weapons look for. Whichever kills first, the robot pays its points and is replaced once.
TEST(RobotShooter, DiesOnceWhicheverHealthComponentKillsIt) {
    for (const bool weaponFirst : {false, true}) {
        SCOPED_TRACE(weaponFirst ? "weapon, then knock-down" : "knock-down, then weapon");
        ShooterWorld w;
        Robot r = Attacker(w, 60.0f);
        auto* weaponHealth = r.object->AddComponent<MuscleCarHealthFunctionality>();
        weaponHealth->enemyHealth = 60.0f;
        weaponHealth->destroyPoints = 40;
        weaponHealth->mainCanvas = r.health->mainCanvas;
        weaponHealth->healthSlider = r.health->healthSlider;
        weaponHealth->blast = &w.run.blastTemplate.root();
        weaponHealth->BlastLocation = r.object;
        auto weapon = [&] { weaponHealth->ReduceEnemyHealth(100.0f); };
        auto knockDown = [&] { r.shooter->DisableThings(); };

        if (weaponFirst) {
            weapon();
            knockDown();
        } else {
            knockDown();
            weapon();
        }
        EXPECT_TRUE(r.health->dead);
        EXPECT_TRUE(weaponHealth->dead);
        EXPECT_EQ(w.run.ui->currentPoints, 40);
        EXPECT_EQ(w.run.ui->killCount, 1);
        // The knock-down death plays only when it was the knock-down that killed.
        EXPECT_EQ(r.animator->TriggerCount("Dead"), weaponFirst ? 0 : 1);
        w.run.RunFor(13.0);
        EXPECT_EQ(w.run.Live("Enemy").size(), 1u);
    }
}

}  // namespace
}  // namespace ms::enemytest
