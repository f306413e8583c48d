#include <cmath>

#include "CaseName.h"
#include "TigerFixture.h"

namespace ms::playertest {
namespace {

using TigerTest = TigerFixture;

float Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct SpeedCase {
    const char* name;
    float horizontal, vertical;
    float speed;  // units per second along the path
    float turn;   // degrees per second, positive to the right
};

class TigerSpeedTest : public TigerFixture, public ::testing::WithParamInterface<SpeedCase> {};

// Steering hard while running forward slows the tiger to a walk; the thresholds are strict.
TEST_P(TigerSpeedTest, GroundSpeedAndTurnRate) {
    const SpeedCase& c = GetParam();
    Frames(10);  // settled on the floor, past the designer's first-frame speed
    Stick(c.horizontal, c.vertical);
    Frames(1);   // the speed chosen for a new stick direction shows a frame late
    const float yaw = Yaw();
    const float path = Walked(1.0);
    EXPECT_NEAR(path, c.speed, c.speed * 0.03f + 0.02f);
    float turned = std::fmod(Yaw() - yaw + 540.0f, 360.0f) - 180.0f;
    EXPECT_NEAR(turned, c.turn, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Stick, TigerSpeedTest,
                         ::testing::Values(SpeedCase{"FullForward", 0, 1, 25, 0},
                                           SpeedCase{"FullBack", 0, -1, 7, 0},
                                           SpeedCase{"ForwardAndFullRight", 1, 1, 3, 40},
                                           SpeedCase{"ForwardAndFullLeft", -1, 1, 3, -40},
                                           SpeedCase{"JustPastBothThresholds", 0.45f, 0.65f, 3 * 0.65f, 18},
                                           SpeedCase{"SteeringWithLittleForward", 1, 0.5f, 12.5f, 40},
                                           SpeedCase{"LightSteering", 0.3f, 1, 25, 12}),
                         test::CaseName());

TEST_F(TigerTest, DesignerSpeedDrivesOnlyTheFirstFrame) {
    for (float designer : {100.0f, 40.0f}) {
        SCOPED_TRACE(designer);
        tiger->transform().SetPosition({0, 0.05f, 0});
        tc->speed = designer;
        Stick(0, 1);
        Vec3 before = Position();
        Frames(1);
        EXPECT_NEAR(Flat(Position(), before), designer * test::kFrame, 0.02f);
        before = Position();
        Frames(1);
        EXPECT_NEAR(Flat(Position(), before), 25 * test::kFrame, 0.02f);
        Stick(0, 0);
        Frames(2);
    }
}

TEST_F(TigerTest, PunchFreezesTheTigerUntilHalfASecondAfterItsImpact) {
    Frames(10);
    Stick(0.3f, 1);
    Frames(10);
    tc->RightPunch();
    EXPECT_TRUE(tc->IsPunching());
    EXPECT_TRUE(tc->rightPawCollider->activeSelf());
    EXPECT_EQ(animator->TriggerCount("Right"), 1);
    const Vec3 at = Position();
    const float yaw = Yaw();
    const float walk = animator->GetFloat("Walk");
    RunFor(1.0);  // the impact event may come late: the freeze waits for it
    tc->RightPaw();
    EXPECT_TRUE(tc->rightPawEffect->activeSelf());
    RunFor(0.45);
    EXPECT_EQ(Position(), at);
    EXPECT_EQ(Yaw(), yaw);
    EXPECT_EQ(animator->GetFloat("Walk"), walk);
    RunFor(0.1);
    EXPECT_FALSE(tc->IsPunching());
    EXPECT_FALSE(tc->rightPawCollider->activeSelf());
    EXPECT_FALSE(tc->rightPawEffect->activeSelf());
    Frames(2);
    EXPECT_GT(Flat(Position(), at), 0.5f);
}

// The first punch's end ends both: the second paw's impact then shows its effect without a volume.
TEST_F(TigerTest, TwoQuickPunchesEndTogetherAtTheFirstEnd) {
    Frames(2);
    tc->RightPunch();
    RunFor(0.1);
    tc->RightPaw();
    RunFor(0.2);
    tc->LeftPunch();
    EXPECT_TRUE(tc->leftPawCollider->activeSelf());
    RunFor(0.35);  // the right paw's end has run; the left one has not struck yet
    EXPECT_FALSE(tc->IsPunching());
    EXPECT_FALSE(tc->rightPawCollider->activeSelf());
    EXPECT_FALSE(tc->leftPawCollider->activeSelf());
    tc->LeftPaw();
    EXPECT_TRUE(tc->leftPawEffect->activeSelf());
    EXPECT_FALSE(tc->leftPawCollider->activeSelf());
    EXPECT_FALSE(tc->IsPunching());
    RunFor(0.55);
    EXPECT_FALSE(tc->leftPawEffect->activeSelf());
}

TEST_F(TigerTest, MissilePairOnlyOnceEveryThreeSeconds) {
    Frames(2);
    tc->FireMissile();
    ASSERT_EQ(SpawnCount("Missile"), 2u);
    EXPECT_EQ(Spawns()[0].position, muzzles[0]->position());
    EXPECT_EQ(Spawns()[1].position, muzzles[1]->position());
    RunFor(2.9);
    tc->FireMissile();
    EXPECT_EQ(SpawnCount("Missile"), 2u);
    RunFor(0.15);
    tc->FireMissile();
    EXPECT_EQ(SpawnCount("Missile"), 4u);
}

TEST_F(TigerTest, GunsFireAPairEveryThirdOfASecondAndEitherReleaseStopsBoth) {
    Frames(2);
    tc->FireBullet(true);
    tc->FireBullet1(true);
    EXPECT_EQ(SpawnCount("Bullet"), 2u);
    EXPECT_EQ(SpawnCount("Bullet1"), 2u);
    EXPECT_EQ(SpawnCount("Flash"), 2u);  // the second gun has no flash
    RunFor(0.95);
    EXPECT_EQ(SpawnCount("Bullet"), 8u);
    EXPECT_EQ(SpawnCount("Bullet1"), 8u);
    EXPECT_EQ(SpawnCount("Flash"), 8u);
    tc->FireBullet1(false);
    RunFor(1.1);
    EXPECT_EQ(SpawnCount("Bullet"), 8u);
    EXPECT_EQ(SpawnCount("Bullet1"), 8u);
    std::size_t flashes = 0;
    for (const auto& o : scene->Objects()) flashes += !o->IsPendingRemoval() && o->name() == "Flash";
    EXPECT_EQ(flashes, 0u);  // each flash is gone 1 s after its shot
}

TEST_F(TigerTest, LeapLungesForwardForTwoSecondsWithItsHeadVolume) {
    Frames(10);
    tc->Attack();
    EXPECT_EQ(animator->TriggerCount("Attack"), 1);
    ASSERT_EQ(audio.started.size(), 1u);
    EXPECT_EQ(audio.started[0].clip, "Leap");
    const Vec3 at = Position();
    tc->AttackForward();
    EXPECT_TRUE(tc->headAttack->activeSelf());
    RunFor(1.0);
    EXPECT_NEAR(Position().z - at.z, 50.0f, 1.5f);
    RunFor(1.05);
    EXPECT_FALSE(tc->IsJumping());
    EXPECT_FALSE(tc->headAttack->activeSelf());
    const Vec3 stopped = Position();
    Frames(5);
    EXPECT_NEAR(Flat(Position(), stopped), 0.0f, 1e-3f);
}

// In the air the tiger drops 5 units a frame on top of gravity; leaping, it does not.
TEST_F(TigerTest, DropsFiveUnitsAFrameInTheAirUnlessLeaping) {
    Frames(2);
    for (bool leaping : {false, true}) {
        SCOPED_TRACE(leaping ? "leaping" : "not leaping");
        if (leaping) tc->AttackForward();
        tiger->transform().SetPosition({0, 40, 0});
        Frames(1);
        const float y = Position().y;
        Frames(1);
        const float gravityStep = tc->gravity * static_cast<float>(test::kFrame * test::kFrame);
        EXPECT_NEAR(y - Position().y, (leaping ? 0.0f : 5.0f) + gravityStep, 1e-3f);
    }
}

TEST_F(TigerTest, StepEventsPlayTheirLegsSound) {
    Frames(2);
    tc->FR();
    tc->FL();
    tc->BR();
    tc->BL();
    ASSERT_EQ(audio.started.size(), 4u);
    EXPECT_EQ(audio.started[0].clip, "StepFR");
    EXPECT_EQ(audio.started[1].clip, "StepFL");
    EXPECT_EQ(audio.started[2].clip, "StepBR");
    EXPECT_EQ(audio.started[3].clip, "StepBL");
}

}  // namespace
}  // namespace ms::playertest
