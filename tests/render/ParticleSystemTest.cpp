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

}  // namespace
}  // namespace ms::gfx
