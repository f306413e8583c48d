#include <gtest/gtest.h>

#include "CaseName.h"
#include "PeopleWorld.h"

namespace ms::peopletest {
namespace {

Vec3 Flat(const Vec3& v) { return {v.x, 0, v.z}; }

// ---- the hit reaction band ----

struct HitCase {
    const char* name;
    float health, damage;
    bool reacts;  // blood and "Hit"
    bool dies;
};

class ZombieHit : public ::testing::TestWithParam<HitCase> {};

TEST_P(ZombieHit, FlinchesOnlyWhileHealthStaysFromOneTo5000AndDiesAtZero) {
    const HitCase& c = GetParam();
    PeopleWorld w;
    Zombie z = w.AddZombie("Zombie", {10, 0, 10}, c.health);
    w.run.Frames(1);

    z.ai->ReduceEnemyHealth(c.damage);
    EXPECT_FLOAT_EQ(z.ai->enemyHealth, c.health - c.damage);
    EXPECT_EQ(w.BloodCount(), c.reacts ? 1 : 0);
    EXPECT_EQ(z.Triggered("Hit"), c.reacts ? 1 : 0);
    EXPECT_EQ(z.ai->dead, c.dies);
    EXPECT_EQ(z.Triggered("Death"), c.dies ? 1 : 0);
    EXPECT_EQ(w.run.ui->currentPoints, c.dies ? 15 : 0);
}

INSTANTIATE_TEST_SUITE_P(Zombie, ZombieHit,
                         ::testing::Values(HitCase{"Leaves70", 100, 30, true, false},
                                           HitCase{"LeavesExactlyOne", 100, 99, true, false},
                                           HitCase{"LeavesHalf", 100, 99.5f, false, false},
                                           HitCase{"LeavesExactly5000", 6000, 1000, true, false},
                                           HitCase{"LeavesAbove5000", 6000, 999, false, false},
                                           HitCase{"LeavesZero", 100, 100, false, true},
                                           HitCase{"GoesBelowZero", 10, 30, false, true}),
                         test::CaseName());

// The blood takes child 2's pose and goes 2 s later.
TEST(Zombie, BloodAppearsAtChildTwoForTwoSeconds) {
    PeopleWorld w;
    Zombie z = w.AddZombie("Zombie", {10, 0, 10});
    w.run.Frames(1);
    z.ai->ReduceEnemyHealth(30);
    const std::vector<GameObject*> blood = w.run.Live("Blood");
    ASSERT_EQ(blood.size(), 1u);
    EXPECT_LT((blood[0]->transform().position() - z.bloodPoint->position()).Length(), 1e-4f);
    EXPECT_GT(Dot(blood[0]->transform().forward(), z.bloodPoint->forward()), 0.9999f);
    w.run.RunFor(1.9);
    EXPECT_EQ(w.BloodCount(), 1);
    w.run.RunFor(0.2);
    EXPECT_EQ(w.BloodCount(), 0);
}

// Points and the replacement once, the icon at once, the zombie 3 s later; later hits change nothing.
TEST(Zombie, DiesOnceAndGoesThreeSecondsLater) {
    PeopleWorld w;
    Zombie z = w.AddZombie("Zombie", {10, 0, 10}, 20);
    w.run.Frames(1);
    const std::size_t enemiesBefore = w.run.Live("Enemy").size();
    z.ai->ReduceEnemyHealth(25);
    z.ai->ReduceEnemyHealth(25);
    EXPECT_EQ(w.run.ui->currentPoints, 15);
    EXPECT_EQ(w.run.ui->killCount, 1);
    EXPECT_EQ(z.Triggered("Death"), 1);
    EXPECT_TRUE(z.object->GetComponent<MiniMapIcon>()->IsRemoved());
    w.run.RunFor(2.9);
    EXPECT_EQ(w.run.Live("Zombie").size(), 1u);
    w.run.RunFor(0.2);
    EXPECT_TRUE(w.run.Live("Zombie").empty());
    w.run.RunFor(9.5);  // 12.6 s after the kill
    ASSERT_EQ(w.run.Live("Enemy").size(), enemiesBefore + 1);
    EXPECT_EQ(LevelRun::PointOf(*w.run.Live("Enemy").back()), 4);
}

// The template also carries the health the player's weapons look for: its kill counts the zombie
// dead too, so the zombie stops walking and its hit volume stops hurting.
TEST(Zombie, AKillByTheWeaponsHealthCountsTheZombieDead) {
    PeopleWorld w;
    Zombie z = w.AddZombie("Zombie", {10, 0, 10});
    auto* weapons = z.object->AddComponent<MuscleCarHealthFunctionality>();
    weapons->enemyHealth = 40;
    weapons->mainCanvas = w.run.scene().CreateObject("HealthCanvas", &z.object->transform());
    weapons->healthSlider = weapons->mainCanvas->AddComponent<Slider>();
    weapons->blast = &w.run.blastTemplate.root();
    weapons->BlastLocation = z.object;
    w.run.Frames(1);
    weapons->ReduceEnemyHealth(40);
    EXPECT_TRUE(z.ai->dead);
    z.ai->ReduceEnemyHealth(200);  // a scene binding after the kill gives no second points
    EXPECT_EQ(w.run.ui->killCount, 1);
}

// ---- pursuit and contact, through the physics ----

TEST(Zombie, WalksToThePlayerInRangeStopsAndAttacksOnContactAndWalksAgainAfter) {
    PeopleWorld w;
    w.GivePlayerCapsule();
    Zombie z = w.AddZombie("Zombie", {0, 0, 15}, 100, 400);  // range 20
    w.run.Frames(2);
    EXPECT_TRUE(z.Walking());
    EXPECT_LT((Flat(z.agent->destination) - Flat(w.player->transform().position())).Length(), 0.1f);
    EXPECT_LT((z.ai->playerPos - (w.player->transform().position() - z.position())).Length(), 0.1f);

    ASSERT_TRUE(w.run.RunUntil(10.0, [&] { return !z.ai->isInRange; }));
    EXPECT_FALSE(z.Walking());
    EXPECT_EQ(z.Triggered("Attack"), 1);
    w.run.RunFor(1.0);  // still touching: no second attack, no walking
    EXPECT_FALSE(z.Walking());
    EXPECT_EQ(z.Triggered("Attack"), 1);

    w.PlacePlayer({0, 0, -8});  // out of contact, still in range
    ASSERT_TRUE(w.run.RunUntil(1.0, [&] { return z.ai->isInRange; }));
    w.run.Frames(1);
    EXPECT_TRUE(z.Walking());
    ASSERT_TRUE(w.run.RunUntil(10.0, [&] { return !z.ai->isInRange; }));
    EXPECT_EQ(z.Triggered("Attack"), 2);
}

struct RangeCase {
    const char* name;
    float distance;
    bool continousAttack;
    bool walking;
};

class ZombieRange : public ::testing::TestWithParam<RangeCase> {};

// maxRange is squared: 400 is a range of 20, and exactly 20 is out.
TEST_P(ZombieRange, WalksInsideTheSquaredRangeAndOutsideOnlyWithContinousAttack) {
    const RangeCase& c = GetParam();
    PeopleWorld w;
    Zombie z = w.AddZombie("Zombie", {0, 0, 0}, 100, 400);
    z.ai->continousAttack = c.continousAttack;
    w.run.Frames(1);
    z.animator->SetBool("Walk", true);  // as after a walk
    w.PlacePlayer({c.distance, 0, 0});
    z.agent->isStopped = true;  // measure the rule, not the walk
    w.run.Frames(1);
    EXPECT_EQ(z.Walking(), c.walking);
}

INSTANTIATE_TEST_SUITE_P(Zombie, ZombieRange,
                         ::testing::Values(RangeCase{"Inside", 19.9f, false, true},
                                           RangeCase{"AtTheRange", 20.0f, false, false},
                                           RangeCase{"Outside", 30.0f, false, false},
                                           RangeCase{"OutsideContinous", 30.0f, true, true}),
                         test::CaseName());

// ---- the hit volume ----

// One hit per entry of the player's collider, none while it stays inside, another when it enters
// again; other colliders do nothing.
TEST(ZombieCombat, HurtsOncePerEntryOfThePlayer) {
    PeopleWorld w;
    w.GivePlayerCapsule();
    Zombie z = w.AddZombie("Zombie", {20, 0, 20}, 100, 0.01f);  // out of range: it stands
    w.run.Frames(1);
    const float before = w.PlayerHealth();
    const Vec3 inHands = z.hands->transform().position() - Vec3{0, 1.3f, 0};
    w.PlacePlayer(inHands);
    w.run.RunFor(1.0);
    EXPECT_FLOAT_EQ(w.PlayerHealth(), before - 7);

    w.PlacePlayer({-20, 0, -20});
    w.run.Frames(3);
    w.PlacePlayer(inHands);
    w.run.RunFor(0.5);
    EXPECT_FLOAT_EQ(w.PlayerHealth(), before - 14);

    z.hands->OnTriggerEnter(PeopleWorld::ContactWith(w.Visitor("Enemy")));
    EXPECT_FLOAT_EQ(w.PlayerHealth(), before - 14);
}

// Every zombie's volume asks the zombie that started last: killing an earlier one changes nothing,
// killing the last silences them all.
TEST(ZombieCombat, AllVolumesFollowTheZombieThatStartedLast) {
    PeopleWorld w;
    Zombie first = w.AddZombie("Zombie", {20, 0, 20}, 50, 1);
    w.run.Frames(1);
    Zombie last = w.AddZombie("Zombie", {-20, 0, 20}, 50, 1);
    w.run.Frames(1);
    ASSERT_EQ(ZombieAI::instance.Get(), last.ai);
    GameObject* player = w.Visitor("Player");
    const float before = w.PlayerHealth();

    first.ai->ReduceEnemyHealth(50);
    first.hands->OnTriggerEnter(PeopleWorld::ContactWith(player));
    last.hands->OnTriggerEnter(PeopleWorld::ContactWith(player));
    EXPECT_FLOAT_EQ(w.PlayerHealth(), before - 14);

    last.ai->ReduceEnemyHealth(50);
    first.hands->OnTriggerEnter(PeopleWorld::ContactWith(player));
    last.hands->OnTriggerEnter(PeopleWorld::ContactWith(player));
    EXPECT_FLOAT_EQ(w.PlayerHealth(), before - 14);
}

}  // namespace
}  // namespace ms::peopletest
