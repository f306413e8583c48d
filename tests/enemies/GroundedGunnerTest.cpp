/*
 * Checks a grounded gunner from sighting the player to its removal: range, volleys, animation
 * flags, walking, health and the kill. AddGunner builds each gunner with its own animation
 * controller, PlaceAhead or PlacePlayer sets the distance, and the run then advances frames or
 * seconds. Damage enters through ReduceEnemyHealth, or through DamageEnemy and a relay component,
 * and its effects are read from the gun, the animator, the health bar and the points display. Most
 * range-independent tests keep the player 200 units away so that the gunner neither turns nor
 * fires before the part being checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseName.h"
#include "InlineController.h"
#include "RobotShooterFixture.h"
#include "combat/HitRouting.h"
#include "enemies/EnemyFireGrounded.h"
#include "enemies/MuscleCarHealthFunctionality.h"

namespace ms::enemytest {
namespace {

// Builds a controller with one looping state and no transitions, so the flags and triggers can be
// read without changing the pose. The walk speed is spliced into the JSON as the parameter's
// default: 1.5 becomes 1.500000.
inline std::unique_ptr<AnimatorControllerAsset> MakeGunnerController(float walkSpeed) {
    const std::string json = R"({
      "parameters": [{"name": "Fire", "type": "bool"}, {"name": "Shoot", "type": "bool"},
                     {"name": "WalkSpeed", "type": "float", "default": )" + std::to_string(walkSpeed) + R"(},
                     {"name": "Dead", "type": "trigger"}],
      "clips": [{"name": "Idle", "duration": 1.0, "loop": true}],
      "layers": [{"name": "Base", "weight": 1, "entry": "Idle", "states": [{"name": "Idle", "clip": "Idle"}]}]
    })";
    return test::InlineController("GunnerTest", json);
}

// Borrowed pointers to one gunner's parts. The gunner is destroyed two seconds after a kill, and
// from then on none of these may be used.
struct Gunner {
    GameObject* object = nullptr;
    EnemyFireGrounded* gun = nullptr;
    Animator* animator = nullptr;
    GameObject* spark = nullptr;  // the first child, when made
    std::vector<Rigidbody*> partBodies;
    std::vector<BoxCollider*> partBoxes;
};

// A gunner at (40, 0, -30) facing +Z with two muzzles, as its template builds it: animation
// controller, kinematic body, health bar, spawn index 4, and (optionally) a first child that is
// a spark effect or some other object, then two body parts with kinematic bodies and switched-off
// boxes.
class GunnerWorld : public ShooterWorld {
public:
    // Chooses what stands at child 0. Other gives an object that is also named "Sparks" but has no
    // SparkEffect tag, which shows that the tag decides and not the name.
    enum class First { None, Spark, Other };

    Gunner AddGunner(float health = 100.0f, First first = First::None, float walkSpeed = 0.0f) {
        Gunner g;
        controllers.push_back(MakeGunnerController(walkSpeed));
        g.object = run.scene().CreateObject("Gunner");
        g.object->SetTag("Enemy");
        g.object->transform().SetPosition({40, 0, -30});
        if (first != First::None) {
            // Must be created before any other child, since the break-up looks at the first one.
            // With None, the first body part takes that place.
            g.spark = run.scene().CreateObject("Sparks", &g.object->transform());
            if (first == First::Spark) g.spark->SetTag("SparkEffect");
            // Starts switched off, so that a later active state proves the kill turned it on.
            g.spark->SetActive(false);
        }
        g.animator = g.object->AddComponent<Animator>();
        g.animator->controller = controllers.back().get();
        Rigidbody* body = g.object->AddComponent<Rigidbody>();
        body->SetIsKinematic(true);
        g.object->AddComponent<SpawnLocation>()->SetIndex(4);
        g.object->AddComponent<MiniMapIcon>();
        for (int i = 0; i < 2; ++i) {
            GameObject* part = run.scene().CreateObject("Part" + std::to_string(i), &g.object->transform());
            // Parts start at heights 1 and 2, held by kinematic bodies and with their boxes off.
            // The break-up test looks for exactly these settings to flip.
            part->transform().SetLocalPosition({0, 1.0f + i, 0});
            Rigidbody* b = part->AddComponent<Rigidbody>();
            b->SetIsKinematic(true);
            BoxCollider* box = part->AddComponent<BoxCollider>();
            box->SetEnabled(false);
            g.partBodies.push_back(b);
            g.partBoxes.push_back(box);
        }
        GameObject* canvas = run.scene().CreateObject("HealthCanvas", &g.object->transform());
        g.gun = g.object->AddComponent<EnemyFireGrounded>();
        g.gun->bullet = &bullet.root();
        for (float x : {-0.8f, 0.8f}) {
            GameObject* muzzle = run.scene().CreateObject("Muzzle", &g.object->transform());
            muzzle->transform().SetLocalPosition({x, 2, 1});
            g.gun->bulletSpawnLocation.emplace_back(&muzzle->transform());
        }
        g.gun->fireRate = 1.0f;
        // Compared with a squared distance, so 2500 stands for a range of 50 units.
        g.gun->maxRange = 2500.0f;
        g.gun->enemyHealth = health;
        g.gun->destroyPoints = 25;
        g.gun->mainCanvas = canvas;
        g.gun->healthSlider = run.scene().CreateObject("HealthBar", &canvas->transform())->AddComponent<Slider>();
        // The minimum lies far below zero so the bar can show health that keeps falling after
        // death, such as -30 and -50.
        g.gun->healthSlider->SetMinValue(-1000.0f);
        g.gun->healthSlider->SetMaxValue(health);
        return g;
    }

    // Owns the controllers, to which the animators hold plain pointers. Each sits behind a
    // unique_ptr, so its address stays the same when the vector grows.
    std::vector<std::unique_ptr<AnimatorControllerAsset>> controllers;
};

// Places the player straight along +Z, the gunner's starting heading, so that distance changes
// without any need to turn.
void PlaceAhead(GunnerWorld& w, const Gunner& g, float distance) {
    w.PlacePlayer(g.object->transform().position() + Vec3{0, 0, distance});
}

// ---- the squared range ----

struct RangeCase {
    const char* name;
    float distance;
    bool inRange;
};

class GunnerRange : public ::testing::TestWithParam<RangeCase> {};

// Squared, the rows are 2490.01, 2500 and 2510.01 against a limit of 2500. The comparison is
// strict, so just the first is in range.
TEST_P(GunnerRange, ComparesTheSquaredDistanceAndTheLimitItselfIsOut) {
    const RangeCase& c = GetParam();
    GunnerWorld w;
    Gunner g = w.AddGunner();
    PlaceAhead(w, g, c.distance);
    w.run.Frames(2);

    EXPECT_EQ(g.gun->isInRange, c.inRange);
    EXPECT_EQ(g.animator->GetBool("Fire"), c.inRange);
    EXPECT_EQ(g.animator->GetBool("Shoot"), c.inRange);
    // One shot from each of two muzzles. The second frame adds none because the next volley is a
    // full second away.
    EXPECT_EQ(w.ShotCount(), c.inRange ? 2 : 0);
    // The flag stays set until the player comes into range and is used up when the shooting
    // animation starts.
    EXPECT_EQ(g.gun->triggerAnime, !c.inRange);
}

const RangeCase kRangeCases[] = {
    {"At49_9", 49.9f, true},
    {"AtExactly50", 50.0f, false},
    {"At50_1", 50.1f, false},
};
INSTANTIATE_TEST_SUITE_P(Rows, GunnerRange, ::testing::ValuesIn(kRangeCases), test::CaseName());

// ---- volleys ----

TEST(GroundedGunner, FiresOneShotPerMuzzleAtOnceThenAVolleyEveryFireRate) {
    GunnerWorld w;
    Gunner g = w.AddGunner();
    PlaceAhead(w, g, 20.0f);
    w.run.Frames(1);
    EXPECT_EQ(w.ShotCount(), 2);
    const std::vector<GameObject*> first = w.run.Live("Bullet");
    // Each muzzle turns to the player before its shot leaves: both shots head at the player.
    for (GameObject* shot : first) {
        const Vec3 toPlayer = (w.player->transform().position() - shot->transform().position()).Normalized();
        EXPECT_GT(Dot(shot->transform().forward(), toPlayer), 0.999f);
    }

    w.run.RunFor(0.95);
    EXPECT_EQ(w.ShotCount(), 2);
    w.run.RunFor(0.1);
    EXPECT_EQ(w.ShotCount(), 4);
    // Volleys leave at about 0, 1, 2 and 3 s, so 3.05 s gives four volleys of two shots.
    w.run.RunFor(2.0);
    EXPECT_EQ(w.ShotCount(), 8);
}

TEST(GroundedGunner, ShootingAnimationStopsSevenSecondsInAndComesBackOnlyAfterLeavingRange) {
    GunnerWorld w;
    Gunner g = w.AddGunner();
    PlaceAhead(w, g, 20.0f);
    w.run.RunFor(6.9);
    EXPECT_TRUE(g.animator->GetBool("Shoot"));
    w.run.RunFor(0.2);
    EXPECT_FALSE(g.animator->GetBool("Shoot"));
    w.run.RunFor(1.0);
    EXPECT_FALSE(g.animator->GetBool("Shoot"));  // still in range: not restarted
    // 60 units is beyond the range of 50. One frame out there is enough to arm the animation again
    // for the next entry.
    PlaceAhead(w, g, 60.0f);
    w.run.Frames(1);
    PlaceAhead(w, g, 20.0f);
    w.run.Frames(1);
    EXPECT_TRUE(g.animator->GetBool("Shoot"));
}

struct HoldCase {
    const char* name;
    bool transforming, gameOver;
};

class GunnerHoldsFire : public ::testing::TestWithParam<HoldCase> {};

TEST_P(GunnerHoldsFire, TurnsToThePlayerButDoesNotFire) {
    const HoldCase& c = GetParam();
    GunnerWorld w;
    Gunner g = w.AddGunner();
    w.run.gm->isTransforming = c.transforming;
    w.run.gm->gameOver = c.gameOver;
    // The squared distance is 400 + 25 = 425, well within 2500, so the flags alone hold the fire.
    // A gunner that tilted up to the player would have a forward y of about 0.24 instead of 0.
    w.PlacePlayer(g.object->transform().position() + Vec3{20, 5, 0});  // east and above
    w.run.RunFor(2.0);

    EXPECT_EQ(w.ShotCount(), 0);
    // It faces east, and only turns about the vertical axis.
    EXPECT_NEAR(g.object->transform().forward().x, 1.0f, 1e-4f);
    EXPECT_NEAR(g.object->transform().forward().y, 0.0f, 1e-4f);
}

const HoldCase kHoldCases[] = {{"WhileTransforming", true, false}, {"AfterTheLevelIsLost", false, true}};
INSTANTIATE_TEST_SUITE_P(Rows, GunnerHoldsFire, ::testing::ValuesIn(kHoldCases), test::CaseName());

TEST(GroundedGunner, WalksForwardAtTheAnimationsWalkSpeed) {
    GunnerWorld w;
    Gunner g = w.AddGunner(100.0f, GunnerWorld::First::None, 1.5f);
    PlaceAhead(w, g, 200.0f);  // out of range: it keeps its heading
    const Vec3 before = g.object->transform().position();
    w.run.RunFor(2.0);
    const Vec3 moved = g.object->transform().position() - before;
    // 1.5 units a second for 2 s gives 3 units along the heading.
    EXPECT_NEAR(moved.z, 3.0f, 0.1f);
    EXPECT_NEAR(moved.x, 0.0f, 1e-3f);
}

// ---- health and the kill ----

TEST(GroundedGunner, GivesItsPointsOnceWhileHealthAndBarKeepFalling) {
    GunnerWorld w;
    Gunner g = w.AddGunner(30.0f);
    PlaceAhead(w, g, 200.0f);
    w.run.Frames(1);
    // Health goes 30, 10, -10, -30: the second hit kills, and the third still lowers health and
    // bar but must not repeat points, kill count or the death trigger.
    g.gun->ReduceEnemyHealth(20.0f);
    g.gun->ReduceEnemyHealth(20.0f);  // the kill
    g.gun->ReduceEnemyHealth(20.0f);  // same frame, after it
    EXPECT_TRUE(g.gun->dead);
    EXPECT_EQ(w.run.ui->currentPoints, 25);
    EXPECT_EQ(w.run.ui->killCount, 1);
    EXPECT_FLOAT_EQ(g.gun->enemyHealth, -30.0f);
    EXPECT_FLOAT_EQ(g.gun->healthSlider->value(), -30.0f);
    EXPECT_EQ(g.animator->TriggerCount("Dead"), 1);
    EXPECT_FALSE(g.gun->mainCanvas->activeSelf());
    EXPECT_TRUE(g.object->GetComponent<MiniMapIcon>()->IsRemoved());

    w.run.Frames(1);
    EXPECT_EQ(g.object->GetComponent<Rigidbody>(), nullptr);  // the body goes at once
    g.gun->ReduceEnemyHealth(20.0f);
    EXPECT_FLOAT_EQ(g.gun->healthSlider->value(), -50.0f);
    EXPECT_EQ(w.run.ui->currentPoints, 25);
}

TEST(GroundedGunner, DeadGunnerNeitherTurnsNorFires) {
    GunnerWorld w;
    Gunner g = w.AddGunner(10.0f);
    PlaceAhead(w, g, 200.0f);
    w.run.Frames(1);
    g.gun->ReduceEnemyHealth(10.0f);
    // Now within range and to the east, where a live gunner would turn and fire.
    w.PlacePlayer(g.object->transform().position() + Vec3{20, 0, 0});
    // Longer than the one-second fire rate, yet shorter than the two seconds until removal, so the
    // gunner can still be inspected.
    w.run.RunFor(1.5);
    EXPECT_EQ(w.ShotCount(), 0);
    EXPECT_NEAR(g.object->transform().forward().z, 1.0f, 1e-4f);
}

struct BreakCase {
    const char* name;
    GunnerWorld::First first;
    bool breaksApart;
};

class GunnerBreaksApart : public ::testing::TestWithParam<BreakCase> {};

// The kill leads to removal in every row; the spark child decides just whether the parts come
// loose first.
TEST_P(GunnerBreaksApart, OnlyWithASparkEffectFirstChildAndGoesTwoSecondsLater) {
    const BreakCase& c = GetParam();
    GunnerWorld w;
    Gunner g = w.AddGunner(10.0f, c.first);
    PlaceAhead(w, g, 200.0f);
    w.run.Frames(1);
    g.gun->ReduceEnemyHealth(10.0f);

    // Null in the row without a spark child.
    if (g.spark) { EXPECT_EQ(g.spark->activeSelf(), c.breaksApart); }
    for (Rigidbody* b : g.partBodies) EXPECT_EQ(b->isKinematic, !c.breaksApart);
    for (BoxCollider* box : g.partBoxes) EXPECT_EQ(box->IsEnabled(), c.breaksApart);
    // The animator goes off together with the parts' release and stays on when the gunner dies
    // whole.
    EXPECT_EQ(g.animator->IsEnabled(), !c.breaksApart);

    w.run.RunFor(1.9);
    EXPECT_EQ(w.run.Live("Gunner").size(), 1u);
    if (c.breaksApart) {  // fallen
        // This part began at height 1, so anything lower shows that its body now falls freely.
        EXPECT_LT(g.partBodies[0]->transform().position().y, 1.0f);
    }
    w.run.RunFor(0.2);
    EXPECT_EQ(w.run.Live("Gunner").size(), 0u);
}

const BreakCase kBreakCases[] = {
    {"SparkEffectFirst", GunnerWorld::First::Spark, true},
    {"UntaggedFirstChild", GunnerWorld::First::Other, false},
    {"NoSparkChild", GunnerWorld::First::None, false},
};
INSTANTIATE_TEST_SUITE_P(Rows, GunnerBreaksApart, ::testing::ValuesIn(kBreakCases), test::CaseName());

// DamageEnemy finds the relay on the object, and the relay hands the hit to the gun through
// passHitsTo.
TEST(GroundedGunner, PlayerWeaponsReachItsOwnHealthThroughTheGenericHealthComponent) {
    GunnerWorld w;
    Gunner g = w.AddGunner(25.0f);
    MuscleCarHealthFunctionality* relay = g.object->AddComponent<MuscleCarHealthFunctionality>();
    relay->passHitsTo = g.gun;
    // Less than one hit of 10, so a relay that also took the damage itself would die at the first
    // hit and fail the checks below.
    relay->enemyHealth = 5.0f;
    w.run.Frames(1);

    DamageEnemy(*g.object, 10.0f);
    DamageEnemy(*g.object, 10.0f);
    EXPECT_FLOAT_EQ(g.gun->enemyHealth, 5.0f);
    EXPECT_FLOAT_EQ(relay->enemyHealth, 5.0f);  // it keeps no health of its own
    EXPECT_FALSE(relay->dead);
    // Health goes 25, 15, 5, -5, so the third hit is the kill, and its points are given once.
    DamageEnemy(*g.object, 10.0f);
    EXPECT_TRUE(g.gun->dead);
    EXPECT_EQ(w.run.ui->currentPoints, 25);
}

}  // namespace
}  // namespace ms::enemytest
