#include "RobotFixture.h"

namespace ms::playertest {
namespace {

using GunsTest = RobotFixture;

void ExpectPose(const Spawn& s, const Transform& at) {
    EXPECT_NEAR(Distance(s.position, at.position()), 0.0f, 1e-4f) << s.name;
    EXPECT_NEAR(Angle(s.rotation, at.rotation()), 0.0f, 0.01f) << s.name;
}

// The times at which pairs of bullets appeared; fails unless bullets come in pairs.
std::vector<double> PairTimes(const std::vector<Spawn>& bullets) {
    std::vector<double> times;
    EXPECT_EQ(bullets.size() % 2, 0u);
    for (std::size_t i = 0; i + 1 < bullets.size(); i += 2) {
        EXPECT_DOUBLE_EQ(bullets[i].time, bullets[i + 1].time);
        times.push_back(bullets[i].time);
    }
    return times;
}

TEST_F(GunsTest, TapFiresOnePairAndTwoFlashesAtTheMuzzles) {
    controls->FireBullet(true);
    RunFor(0.2);
    controls->FireBullet(false);
    RunFor(1.0);

    const std::vector<Spawn> bullets = SpawnsOf("Bullet");
    const std::vector<Spawn> flashes = SpawnsOf("Flash");
    ASSERT_EQ(bullets.size(), 2u);
    ASSERT_EQ(flashes.size(), 2u);
    ExpectPose(bullets[0], *muzzles[0]);
    ExpectPose(bullets[1], *muzzles[1]);
    ExpectPose(flashes[0], *muzzles[0]);
    ExpectPose(flashes[1], *muzzles[1]);
    // Flashes go after 1 s; bullets are left to their own behaviour.
    EXPECT_EQ(Live("Flash"), 0u);
    EXPECT_EQ(Live("Bullet"), 2u);
}

TEST_F(GunsTest, HoldFiresAtOnceThenOnePairPerWaitNeverCloserThanTheWait) {
    const double pressed = Time::time();
    controls->FireBullet(true);
    RunFor(1.0);
    controls->FireBullet(false);

    const std::vector<double> times = PairTimes(SpawnsOf("Bullet"));
    ASSERT_EQ(times.size(), 4u);  // 0, then the first frames past 0.3, 0.6 and 0.9 s of waiting
    EXPECT_DOUBLE_EQ(times[0], pressed);
    for (std::size_t i = 1; i < times.size(); ++i) {
        const double gap = times[i] - times[i - 1];
        EXPECT_GE(gap, 0.3 - 1e-9);
        EXPECT_LT(gap, 0.3 + kFrame + 1e-9);
    }
}

TEST_F(GunsTest, TwoPressesRunTwoChainsThatOneReleaseStops) {
    controls->FireBullet(true);
    RunFor(0.1);
    controls->FireBullet(true);
    EXPECT_EQ(controls->RunningSequenceCount(), 2u);
    RunFor(1.0);
    // Chains from 0 s and 0.1 s, 4 pairs each: 0 to 0.95 s and 0.1 to 1.05 s.
    EXPECT_EQ(SpawnsOf("Bullet").size(), 16u);

    controls->StompAnim();  // a delayed call, which a release must not cancel
    controls->FireBullet(false);
    EXPECT_EQ(controls->RunningSequenceCount(), 0u);
    const std::size_t fired = SpawnsOf("Bullet").size();
    RunFor(4.1);
    EXPECT_EQ(SpawnsOf("Bullet").size(), fired);
    EXPECT_FALSE(Muted());
}

TEST_F(GunsTest, FootstepsPlayTheirOwnClipAndAreSilentWhileAPowerPlays) {
    controls->RightFoot();
    controls->LeftFoot();
    controls->KickAnim();
    controls->RightFoot();

    ASSERT_EQ(audio.started.size(), 3u);
    EXPECT_EQ(audio.started[0].clip, "StepRight");
    EXPECT_EQ(audio.started[1].clip, "StepLeft");
    EXPECT_FALSE(audio.started[0].mute);
    EXPECT_TRUE(audio.started[2].mute);
}

}  // namespace
}  // namespace ms::playertest
