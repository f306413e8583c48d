#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/ParticleSystem.h"

namespace ms::gfx {
namespace {

TEST(ParticleSystem, BurstEmitsFromThePointWithinTheSpeed) {
    ParticleSystem ps;
    ps.Burst({1, 2, 3}, {1, 0.5f, 0, 1}, 200, 5.0f, 1.0f, 0.4f);
    ASSERT_EQ(ps.Count(), 200u);
    Vec3 mean;
    for (const Particle& p : ps.Particles()) {
        EXPECT_EQ(p.position, (Vec3{1, 2, 3}));
        EXPECT_LE(p.velocity.Length(), 5.0f + 1e-4f);
        EXPECT_GT(p.size, 0.0f);
        EXPECT_LE(p.size, 0.4f);
        EXPECT_LE(p.life, 1.0f);
        mean += p.velocity;
    }
    // Directions spread all round: the average velocity is small next to the speed.
    EXPECT_LT((mean / 200.0f).Length(), 1.0f);
}

TEST(ParticleSystem, ParticlesFallFadeAndExpire) {
    ParticleSystem ps;
    ps.SetDrag(0);
    ps.Burst({}, {1, 1, 1, 1}, 50, 0.0f, 1.0f, 1.0f);
    ps.Update(0.3f);
    ASSERT_EQ(ps.Count(), 50u);
    for (const Particle& p : ps.Particles()) {
        EXPECT_LT(p.position.y, 0.0f);
        EXPECT_LT(p.size, p.startSize);
    }
    ps.Update(0.71f);  // past the longest life
    EXPECT_EQ(ps.Count(), 0u);
}

TEST(ParticleSystem, CapacityDropsTheOldestFirst) {
    ParticleSystem ps(100);
    ps.Burst({}, {1, 0, 0, 1}, 80, 1, 1.0f, 1);
    ps.Update(0.5f);
    ps.Burst({0, 10, 0}, {0, 1, 0, 1}, 60, 1, 1.0f, 1);
    EXPECT_EQ(ps.Count(), 100u);
    int fresh = 0;
    for (const Particle& p : ps.Particles()) fresh += p.age == 0.0f;
    EXPECT_EQ(fresh, 60);
    ps.Burst({}, {1, 1, 1, 1}, 1000, 1, 1, 1);
    EXPECT_EQ(ps.Count(), 100u);
}

TEST(ParticleSystem, NonsenseBurstsEmitNothing) {
    ParticleSystem ps;
    ps.Burst({}, {}, 0, 1, 1, 1);
    ps.Burst({}, {}, -5, 1, 1, 1);
    ps.Burst({}, {}, 10, 1, 0, 1);
    ps.Burst({}, {}, 10, 1, 1, -1);
    ps.Burst({std::nanf(""), 0, 0}, {}, 10, 1, 1, 1);
    EXPECT_EQ(ps.Count(), 0u);
    ps.Burst({}, {}, 10, std::nanf(""), 1, 1);  // bad speed: still, not NaN
    ps.Update(0.1f);
    for (const Particle& p : ps.Particles()) EXPECT_TRUE(std::isfinite(p.position.y));
}

TEST(ParticleSystem, DensityScalesEveryBurstOnAverageAndIsClamped) {
    ParticleSystem ps;
    ps.SetDensity(0.25f);
    int emitted = 0;
    for (int i = 0; i < 200; ++i) emitted += ps.Burst({}, {1, 1, 1, 1}, 10, 1, 5, 1);
    // 2.5 a burst: fractions come out as whole particles now and then, the mean holds.
    EXPECT_NEAR(emitted, 500, 60);
    EXPECT_EQ(static_cast<std::size_t>(emitted), ps.Count());
    ps.SetDensity(0);
    EXPECT_EQ(ps.Burst({}, {1, 1, 1, 1}, 1000, 1, 1, 1), 0);
    ps.SetDensity(7);
    EXPECT_EQ(ps.Density(), 1.0f);
    ps.SetDensity(std::nanf(""));
    EXPECT_EQ(ps.Density(), 1.0f);
    ps.Clear();
    EXPECT_EQ(ps.Burst({}, {1, 1, 1, 1}, 37, 1, 1, 1), 37);  // full density keeps counts exact
}

TEST(ParticleSystem, LooksRiseGrowAndChangeColour) {
    ParticleSystem ps;
    // Smoke: rises against gravity and swells to three times its size.
    const BurstLook smoke{{0.5f, 0.5f, 0.5f, 0.5f}, 3.0f, -1.0f, 0.0f, {0, 1, 0}};
    ps.Burst({}, {0.1f, 0.1f, 0.1f, 1}, 20, 0.0f, 2.0f, 1.0f, smoke);
    // Debris: falls twice as hard and keeps the system's drag.
    ps.Burst({}, {1, 0, 0, 1}, 20, 0.0f, 2.0f, 1.0f, {{0, 0, 0, -1}, 0.5f, 2.0f, -1.0f, {}});
    for (int i = 0; i < 30; ++i) ps.Update(1.0f / 60);
    int rising = 0, falling = 0;
    for (const Particle& p : ps.Particles()) {
        if (p.gravityScale < 0) {
            ++rising;
            EXPECT_GT(p.position.y, 0.5f);
            EXPECT_GT(p.size, p.startSize);
            EXPECT_FLOAT_EQ(p.endColor.a, 0.5f);
        } else {
            ++falling;
            EXPECT_LT(p.position.y, -0.3f);
            EXPECT_LT(p.size, p.startSize);
            EXPECT_EQ(p.endColor.r, 1.0f);  // no end colour: the start colour throughout
        }
    }
    EXPECT_EQ(rising, 20);
    EXPECT_EQ(falling, 20);
    // Non-finite looks fall back to plain behaviour rather than poisoning positions.
    ps.Clear();
    ps.Burst({}, {1, 1, 1, 1}, 5, 1, 1, 1, {{0, 0, 0, -1}, std::nanf(""), std::nanf(""), 5.0f, {std::nanf(""), 0, 0}});
    ps.Update(0.1f);
    for (const Particle& p : ps.Particles()) {
        EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.size));
    }
}

}  // namespace
}  // namespace ms::gfx
