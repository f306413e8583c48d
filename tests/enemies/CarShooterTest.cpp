/*
 * Runs an armed car, and then a chasing one, through simulated time and checks when shots leave,
 * where the gun points and which target the chaser follows. AddCar builds the car and its gun,
 * PlayerInside puts the player within the trigger volume, and the run then advances by seconds or
 * frames while the tests read the shot count and the gun's public fields. The gun's clock advances
 * through trigger contacts, so a test needs both the player's collider and elapsed run time before
 * a shot can be due.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseName.h"
#include "RobotShooterFixture.h"
#include "enemies/CarShooter.h"
#include "enemies/MuscleCarAI.h"
#include "enemies/MuscleCarHealthFunctionality.h"

namespace ms::enemytest {
namespace {

// Borrowed pointers to objects that the scene owns; they are usable while the world that made them
// is alive.
struct Car {
    GameObject* object = nullptr;
    CarShooter* gun = nullptr;
    GameObject* turret = nullptr;
};

// An armed car at (40, 0, -30): kinematic body, a wide trigger volume, and a roof gun with two
// muzzles, loaded as its template leaves it (or not).
class CarWorld : public ShooterWorld {
public:
    Car AddCar(bool loaded) {
        Car c;
        c.object = run.scene().CreateObject("Car");
        c.object->SetTag("Enemy");
        c.object->transform().SetPosition({40, 0, -30});
        c.object->AddComponent<Rigidbody>()->SetIsKinematic(true);
        BoxCollider* range = c.object->AddComponent<BoxCollider>();
        range->isTrigger = true;
        // Centred on the car, this covers x 20 to 60 and z -50 to -10. The player spot (50, 0,
        // -25) lies inside, and (40, 0, 60) lies well outside.
        range->size = {40, 6, 40};
        c.turret = run.scene().CreateObject("Gun", &c.object->transform());
        c.turret->transform().SetLocalPosition({0, 1.6f, 0});
        c.gun = c.object->AddComponent<CarShooter>();
        c.gun->Gun = c.turret;
        c.gun->Bullet = &bullet.root();
        for (float x : {-0.2f, 0.2f}) {
            GameObject* muzzle = run.scene().CreateObject("Muzzle", &c.turret->transform());
            muzzle->transform().SetLocalPosition({x, 0, 1});
            (x < 0 ? c.gun->SpawnPointA : c.gun->SpawnPointB) = muzzle;
        }
        // FireRate is a flag, not a rate: true means a round is ready, and it reads false again
        // while the gun reloads after a pair.
        c.gun->FireRate = loaded;
        return c;
    }

    // Puts the player inside the car's trigger volume, with `colliders` player-tagged colliders.
    void PlayerInside(int colliders) {
        PlacePlayer({50, 0, -25});
        GivePlayerCollider();
        // Starts at 1 because the player's own collider is the first; a count of 2 therefore adds
        // one limb. Limbs are children, so they move with the player.
        for (int i = 1; i < colliders; ++i) {
            GameObject* limb = run.scene().CreateObject("Limb", &player->transform());
            limb->SetTag("Player");
            limb->transform().SetLocalPosition({0, 0, 1.5f});
            limb->AddComponent<BoxCollider>()->size = {1, 1, 1};
        }
    }
};

TEST(CarShooter, FiresAPairAboutEverySecondWhileThePlayerStaysAndTurnsOnlyHorizontally) {
    CarWorld w;
    Car c = w.AddCar(true);
    w.PlayerInside(1);
    w.run.RunFor(0.9);
    EXPECT_EQ(w.ShotCount(), 0);
    w.run.RunFor(0.2);
    EXPECT_EQ(w.ShotCount(), 2);
    // Pairs fall due near 1, 2 and 3 s. By 3.1 s that makes three pairs, or 6 shots.
    w.run.RunFor(2.0);
    EXPECT_EQ(w.ShotCount(), 6);
    EXPECT_FALSE(c.gun->FireRate);  // reloading after the latest pair
    const Vec3 aim = c.turret->transform().forward();
    EXPECT_NEAR(aim.y, 0.0f, 1e-4f);
    // The gun sits straight above the car, so the flat direction from (40, -30) to (50, -25)
    // serves for the gun as well.
    const Vec3 toPlayer = Vec3{10, 0, 5}.Normalized();
    EXPECT_GT(Dot(aim, toPlayer), 0.999f);
}

TEST(CarShooter, GunWhoseTemplateLeavesItUnloadedNeverFires) {
    CarWorld w;
    Car c = w.AddCar(false);
    w.PlayerInside(1);
    w.run.RunFor(5.0);
    EXPECT_EQ(w.ShotCount(), 0);
    EXPECT_LT(c.gun->TimePassedSinceLastBullet, 1.0f);  // attempts were made and reset
}

struct StayCase {
    const char* name;
    int colliders;
};

class CarShooterStay : public ::testing::TestWithParam<StayCase> {};

TEST_P(CarShooterStay, EachPlayerColliderInsideAddsItsTimeStep) {
    CarWorld w;
    Car c = w.AddCar(false);
    w.PlayerInside(GetParam().colliders);
    w.run.Frames(2);  // contacts begin
    // The clock starts again near 1 s, so the sample is taken early: even with two colliders it
    // gains just 0.5 in the 0.25 s window and does not reach that reset.
    const float before = c.gun->TimePassedSinceLastBullet;
    w.run.RunFor(0.25);
    EXPECT_NEAR(c.gun->TimePassedSinceLastBullet - before, 0.25f * GetParam().colliders, 0.04f);
}

const StayCase kStayCases[] = {{"OneCollider", 1}, {"TwoColliders", 2}};
INSTANTIATE_TEST_SUITE_P(Rows, CarShooterStay, ::testing::ValuesIn(kStayCases), test::CaseName());

TEST(CarShooter, TimeInsideIsKeptWhenThePlayerLeaves) {
    CarWorld w;
    Car c = w.AddCar(true);
    w.PlayerInside(1);
    w.run.RunFor(0.6);
    w.PlacePlayer({40, 0, 60});
    w.run.RunFor(3.0);
    const float kept = c.gun->TimePassedSinceLastBullet;
    EXPECT_NEAR(kept, 0.6f, 0.05f);
    EXPECT_EQ(w.ShotCount(), 0);
    w.PlacePlayer({50, 0, -25});
    // The kept 0.6 s plus 0.5 s makes 1.1 s, past the one second a shot needs. Had leaving cleared
    // the clock, 0.5 s would not be enough and no pair would appear.
    w.run.RunFor(0.5);
    EXPECT_EQ(w.ShotCount(), 2);
}

TEST(CarShooter, MuscleCarKillSwitchesTheGunOff) {
    CarWorld w;
    Car c = w.AddCar(true);
    MuscleCarHealthFunctionality* health = c.object->AddComponent<MuscleCarHealthFunctionality>();
    health->enemyHealth = 10.0f;
    health->mainCanvas = w.run.scene().CreateObject("HealthCanvas", &c.object->transform());
    health->healthSlider = health->mainCanvas->AddComponent<Slider>();
    health->blast = &w.run.blastTemplate.root();
    health->BlastLocation = c.object;
    c.object->AddComponent<SpawnLocation>();
    c.object->AddComponent<MiniMapIcon>();
    c.object->AddComponent<SphereCollider>();
    w.PlayerInside(1);
    w.run.RunFor(0.5);
    // The hit equals the health, so reaching exactly zero already counts as a kill. The gun is off
    // as soon as the call returns, without a frame in between.
    health->ReduceEnemyHealth(10.0f);
    EXPECT_FALSE(c.gun->IsEnabled());
    w.run.RunFor(0.45);
    EXPECT_EQ(w.ShotCount(), 0);
}

TEST(MuscleCarAI, ChasesTheActivePlayerAlsoAfterAChangeOfForm) {
    CarWorld w;
    GameObject* car = w.run.scene().CreateObject("Chaser");
    car->transform().SetPosition({40, 0, 20});
    NavMeshAgent* agent = car->AddComponent<NavMeshAgent>();
    MuscleCarAI* ai = car->AddComponent<MuscleCarAI>();
    ai->WayFinder = agent;
    w.PlacePlayer({10, 0, 10});
    w.run.Frames(1);
    EXPECT_EQ(ai->destination.Get(), &w.player->transform());
    EXPECT_NEAR(Distance(agent->destination, {10, 0, 10}), 0.0f, 0.5f);

    GameObject* croc = w.run.scene().CreateObject("Croc");
    croc->transform().SetPosition({60, 0, 40});
    // A change of form is imitated by replacing activePlayer. One frame later the chaser must hold
    // the new transform, so it cannot keep the target it found first.
    w.run.gm->activePlayer = croc;
    w.run.Frames(1);
    EXPECT_EQ(ai->destination.Get(), &croc->transform());
    EXPECT_NEAR(Distance(agent->destination, {60, 0, 40}), 0.0f, 0.5f);
}

}  // namespace
}  // namespace ms::enemytest
