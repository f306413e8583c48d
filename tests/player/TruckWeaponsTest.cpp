// The monster truck's weapons: the two guns and the missiles of BikeShootingControls, and the heavy
// gun of MonsterTruckShooter, in a small scene whose templates note when and where each copy appears.

#include <memory>
#include <string>
#include <vector>

#include "CaseName.h"
#include "RobotFixture.h"
#include "player/BikeShootingControls.h"
#include "player/MonsterTruckShooter.h"

namespace ms::playertest {
namespace {

// The truck with both weapon components on one object. Its spawn points differ in place, and the
// left one of each pair has its own rotation, so a copy's pose shows which point it left from. One
// frame runs before the test body starts.
class TruckFixture : public FormFixture {
protected:
    TruckFixture() {
        NoteCopies({&bullet, &bullet1, &missile, &flash, &shell});

        truck = Make("Bike", {4, 0, -2});
        // Set before the spawn points are added, since turning the truck afterwards would carry
        // them along.
        truck->transform().SetRotation(Quat::Euler({0, 30, 0}));
        muzzles[0] = &Make("SpawnPointRight", {4.5f, 2, -1}, truck)->transform();
        muzzles[1] = &Make("SpawnPointLeft", {3.5f, 2, -1}, truck)->transform();
        muzzles[1]->SetRotation(Quat::Euler({0, 25, 0}));
        guns = truck->AddComponent<BikeShootingControls>();
        guns->spawnPoints = {muzzles[0], muzzles[1]};
        guns->bullet = &bullet.root();
        guns->bullet1 = &bullet1.root();
        guns->missile = &missile.root();
        guns->bulletEffect = &flash.root();

        cannon = truck->AddComponent<MonsterTruckShooter>();
        cannon->Bullet = &shell.root();
        cannon->SpawnPointRight = Make("CannonRight", {4.2f, 2.5f, -1.5f}, truck);
        cannon->SpawnPointLeft = Make("CannonLeft", {3.8f, 2.5f, -1.5f}, truck);
        cannon->SpawnPointLeft->transform().SetRotation(Quat::Euler({0, -20, 0}));
        Frames(1);
    }
    // The times, from `from`, at which copies of `name` appeared two at once; fails on a lone copy.
    static std::vector<double> PairTimes(const std::string& name, double from) {
        const std::vector<Spawn> copies = SpawnsOf(name);
        std::vector<double> times;
        EXPECT_EQ(copies.size() % 2, 0u) << name;
        // Neighbours are taken as pairs, which relies on SpawnsOf listing copies in order of
        // appearance. Testing i + 1 keeps odd and empty lists in bounds: three copies give one
        // time and a failed check above.
        for (std::size_t i = 0; i + 1 < copies.size(); i += 2) {
            EXPECT_DOUBLE_EQ(copies[i].time, copies[i + 1].time) << name;
            times.push_back(copies[i].time - from);
        }
        return times;
    }
    static void ExpectPose(const Spawn& s, const Transform& at) {
        EXPECT_NEAR(Distance(s.position, at.position()), 0.0f, 1e-4f) << s.name;
        EXPECT_NEAR(Angle(s.rotation, at.rotation()), 0.0f, 0.01f) << s.name;
    }

    Template bullet{"Bullet"};
    Template bullet1{"Bullet1"};
    Template missile{"Missile"};
    Template flash{"Flash"};
    Template shell{"Shell"};
    GameObject* truck = nullptr;
    Transform* muzzles[2] = {nullptr, nullptr};
    BikeShootingControls* guns = nullptr;
    MonsterTruckShooter* cannon = nullptr;
};

// ---- The two guns ----

struct Gun {
    const char* name;
    bool second;
    const char* round;
};
const Gun kGuns[] = {{"FirstGun", false, "Bullet"}, {"SecondGun", true, "Bullet1"}};

class BikeGunTest : public TruckFixture, public ::testing::WithParamInterface<Gun> {
protected:
    void Hold(bool val) {
        if (GetParam().second) {
            guns->FireBullet1(val);
        } else {
            guns->FireBullet(val);
        }
    }
};

TEST_P(BikeGunTest, TapShorterThanThePeriodFiresOnePairOfItsOwnRoundsAndTwoFlashes) {
    const Gun& gun = GetParam();
    Hold(true);
    // Less than the 0.3 s period, so the pair fired on the press is the one expected.
    RunFor(0.25);
    Hold(false);
    // Runs past the flashes' 1 s life. SpawnsOf still lists copies that are gone, while Live below
    // does not count them.
    RunFor(1.5);

    const std::vector<Spawn> rounds = SpawnsOf(gun.round);
    const std::vector<Spawn> flashes = SpawnsOf("Flash");
    ASSERT_EQ(rounds.size(), 2u);
    ASSERT_EQ(flashes.size(), 2u);
    EXPECT_TRUE(SpawnsOf(gun.round == std::string("Bullet") ? "Bullet1" : "Bullet").empty());
    ExpectPose(rounds[0], *muzzles[0]);
    ExpectPose(rounds[1], *muzzles[1]);
    ExpectPose(flashes[0], *muzzles[0]);
    ExpectPose(flashes[1], *muzzles[1]);
    EXPECT_EQ(Live("Flash"), 0u);  // gone 1 s after their shot
    EXPECT_EQ(Live(gun.round), 2u);
}

// Both guns held; then only this one is let go: it stops the other gun too.
TEST_P(BikeGunTest, BothGunsKeepTheirOwnRhythmUntilEitherIsReleased) {
    const double start = Time::time();
    guns->FireBullet(true);
    RunTo(start, 0.15);
    guns->FireBullet1(true);
    RunTo(start, 1.0);
    Hold(false);
    // Checked with no frame in between: the release itself has to end both sequences.
    EXPECT_EQ(guns->RunningSequenceCount(), 0u);
    RunFor(1.0);

    struct Expected {
        const char* round;
        double first;
        std::size_t pairs;  // every 0.3 s from its press until the release at 1 s, none after
    };
    // The first gun fires near 0, 0.3, 0.6 and 0.9 s, the second near 0.15, 0.45 and 0.75, with
    // its next pair due at 1.05, after the release. Even with three waits each a frame late, the
    // first gun's fourth pair leaves by about 0.95.
    for (const Expected& e : {Expected{"Bullet", 0.0, 4}, Expected{"Bullet1", 0.15, 3}}) {
        const std::vector<double> times = PairTimes(e.round, start);
        ASSERT_EQ(times.size(), e.pairs) << e.round;
        EXPECT_NEAR(times[0], e.first, test::kFrame) << e.round;
        for (std::size_t i = 1; i < times.size(); ++i) {
            // A wait ends on the first frame at or after 0.3 s, so a gap may run long by a frame
            // but not short; 1e-9 absorbs rounding.
            EXPECT_GE(times[i] - times[i - 1], 0.3 - 1e-9) << e.round;
            EXPECT_LT(times[i] - times[i - 1], 0.3 + test::kFrame + 1e-9) << e.round;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Guns, BikeGunTest, ::testing::ValuesIn(kGuns), test::CaseName());

// ---- Missiles ----

TEST_F(TruckFixture, MissileCoolDownOutlastsAGunReleaseAndEndsAfterThreeSeconds) {
    const double start = Time::time();
    guns->FireBullet(true);
    guns->FireMissile();
    EXPECT_FALSE(guns->fire);
    RunFor(0.5);
    guns->FireBullet(false);  // stops the timed sequences; the cool-down is a delayed call
    RunTo(start, 1.0);
    guns->FireMissile();
    RunTo(start, 2.9);
    guns->FireMissile();
    EXPECT_EQ(PairTimes("Missile", start).size(), 1u);

    // One frame past 3 s, counted from the first shot. The refused presses at 1.0 and 2.9 s must
    // not restart the cool-down, or fire would still be false here.
    RunTo(start, 3.0 + test::kFrame);
    EXPECT_TRUE(guns->fire);
    guns->FireMissile();
    const std::vector<double> times = PairTimes("Missile", start);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[1], 3.0, 2 * test::kFrame);
    const std::vector<Spawn> missiles = SpawnsOf("Missile");
    ExpectPose(missiles[0], *muzzles[0]);
    ExpectPose(missiles[1], *muzzles[1]);
}

TEST_F(TruckFixture, DeactivatedTruckStopsFiringAndDoesNotResumeOnReturn) {
    guns->FireBullet(true);
    RunFor(0.35);
    // Pairs at 0 and about 0.3 s have left by now. The gun is not released, so a later pair would
    // mean the sequence survived the deactivation or started again.
    const std::size_t fired = SpawnsOf("Bullet").size();
    truck->SetActive(false);
    RunFor(1.0);
    truck->SetActive(true);
    RunFor(1.0);
    EXPECT_EQ(SpawnsOf("Bullet").size(), fired);
}

// ---- The truck gun ----

TEST_F(TruckFixture, TruckGunPressFiresTwoRoundsRightFirstThenCoolsDown) {
    cannon->FireBulletFromTruck();
    const std::vector<Spawn> shells = SpawnsOf("Shell");
    ASSERT_EQ(shells.size(), 2u);
    ExpectPose(shells[0], cannon->SpawnPointRight->transform());
    ExpectPose(shells[1], cannon->SpawnPointLeft->transform());
    // Despite its name, fired is false while the gun cools down and true when it is ready.
    EXPECT_FALSE(cannon->fired);
}

struct PressRow {
    const char* name;
    std::vector<double> presses;  // seconds after the first
    std::vector<double> shots;    // when pairs leave
};
// A refused press is still expected to start its own 2.5 s wait that ends by making the gun ready.
// In the second row the press at 1 s does so at 3.5, so 3.6 fires although the pair from 2.6 would
// cool until 5.1. In the third row no such wait is pending, and the press at 4.0 finds the gun
// still cooling.
const PressRow kPressRows[] = {
    {"PressDuringCoolDownFiresNothing", {0, 1, 2.6}, {0, 2.6}},
    {"LatePressSequenceEndsTheNextCoolDown", {0, 1, 2.6, 3.6}, {0, 2.6, 3.6}},
    {"PressAfterTheLastShotWaitsItsOwnCoolDown", {0, 2.6, 4.0}, {0, 2.6}},
};

class TruckGunPresses : public TruckFixture, public ::testing::WithParamInterface<PressRow> {};

TEST_P(TruckGunPresses, FireAtTheirTimes) {
    const PressRow& row = GetParam();
    const double start = Time::time();
    for (const double at : row.presses) {
        RunTo(start, at);
        cannon->FireBulletFromTruck();
    }
    // Longer than the 2.5 s cool-down, so the last press's wait has run out and fired is true
    // again at the end.
    RunFor(3.0);
    const std::vector<double> shots = PairTimes("Shell", start);
    ASSERT_EQ(shots.size(), row.shots.size());
    for (std::size_t i = 0; i < shots.size(); ++i) EXPECT_NEAR(shots[i], row.shots[i], test::kFrame) << i;
    EXPECT_TRUE(cannon->fired);
}

INSTANTIATE_TEST_SUITE_P(Rows, TruckGunPresses, ::testing::ValuesIn(kPressRows), test::CaseName());

TEST_F(TruckFixture, TruckGunCoolDownHoldsWhileTheGameIsPaused) {
    cannon->FireBulletFromTruck();
    Time::SetTimeScale(0.0f);
    // Far longer than the 2.5 s cool-down, so a wait measured in real time would be over and the
    // next press would fire.
    Frames(600);  // 10 s of frames, no game time
    cannon->FireBulletFromTruck();
    EXPECT_FALSE(cannon->fired);
    Time::SetTimeScale(1.0f);
    RunFor(2.5 + test::kFrame);
    cannon->FireBulletFromTruck();
    // Two pairs, from the first press and the last. The press during the pause adds none.
    EXPECT_EQ(SpawnsOf("Shell").size(), 4u);
}

}  // namespace
}  // namespace ms::playertest
