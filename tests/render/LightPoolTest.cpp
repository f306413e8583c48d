/*
 * Checks a fixed-size pool of fading point lights: which ones Add takes in, how Update ages and
 * removes them, and which ones Select picks for an eye position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/render/LightPool.h"

namespace ms::gfx {
namespace {

// The defaults make an acceptable light, so each rejected case below spoils a single value.
PointLight At(Vec3 p, float intensity = 1, float life = 1, float radius = 5) {
    PointLight l;
    l.position = p;
    l.intensity = intensity;
    l.life = life;
    l.radius = radius;
    return l;
}

TEST(LightPool, LightsFadeOverTheirLifeAndGo) {
    LightPool pool;
    pool.Add(At({}, 2, 0.5f));
    pool.Add(At({}, 1, 1.0f));
    // The first light has 0.25 of its 0.5 seconds left, so its brightness is 2 x 0.5 = 1. The
    // second update takes it past its end and the other light moves to index 0; `life` still reads
    // 1 there, as it holds the full span and not what remains.
    pool.Update(0.25f);
    ASSERT_EQ(pool.Count(), 2u);
    EXPECT_FLOAT_EQ(pool.At(0).Brightness(), 1.0f);  // half its life gone
    pool.Update(0.3f);
    ASSERT_EQ(pool.Count(), 1u);
    EXPECT_FLOAT_EQ(pool.At(0).life, 1.0f);
    // Nonsense is never added.
    pool.Add(At({std::nanf(""), 0, 0}));
    pool.Add(At({}, 0));
    pool.Add(At({}, 1, 0));
    pool.Add(At({}, 1, 1, -2));
    pool.Add(At({}, std::numeric_limits<float>::infinity()));
    EXPECT_EQ(pool.Count(), 1u);
}

TEST(LightPool, FullPoolReplacesItsDimmestAndSelectTakesWhatLightsTheEyeMost) {
    LightPool pool;
    // Equal brightness at x = 100, 101 and so on leaves distance alone to rank these lights.
    for (std::size_t i = 0; i < LightPool::kCapacity; ++i) pool.Add(At({100.0f + i, 0, 0}, 0.5f));
    pool.Add(At({0, 0, 0}, 0.1f));  // dimmer than all: dropped
    EXPECT_EQ(pool.Count(), LightPool::kCapacity);
    pool.Add(At({1, 0, 0}, 3.0f));  // a bright blast beside the camera
    EXPECT_EQ(pool.Count(), LightPool::kCapacity);

    std::array<PointLight, LightPool::kDrawn> chosen;
    ASSERT_EQ(pool.Select({0, 0, 0}, chosen), LightPool::kDrawn);
    bool blast = false;
    for (const PointLight& l : chosen) {
        blast |= l.intensity == 3.0f;
        // The nearest of the equal far ones win over those further off.
        if (l.intensity == 0.5f) EXPECT_LT(l.position.x, 100.0f + LightPool::kDrawn);
    }
    EXPECT_TRUE(blast);
    LightPool few;
    few.Add(At({}));
    EXPECT_EQ(few.Select({}, chosen), 1u);
}

}  // namespace
}  // namespace ms::gfx
