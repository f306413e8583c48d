/*
 * Checks the distance past which fog hides everything, one table row for each fog setting.
 * Infinity is the answer when the settings give no such distance, so fog then sets no limit on
 * what is drawn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/render/Renderer.h"

namespace ms::gfx {
namespace {

struct FogCase {
    const char* name;
    FogMode mode;
    float start, end, density;
    float expected;
};

class FogCull : public testing::TestWithParam<FogCase> {};

TEST_P(FogCull, LimitIsWhereTheFogHidesEverything) {
    const FogCase c = GetParam();
    Fog fog;
    fog.mode = c.mode;
    fog.start = c.start;
    fog.end = c.end;
    fog.density = c.density;
    const float limit = Renderer::FogCullDistance(fog);
    // Infinity needs its own branch: the tolerance below grows with the expected value, so it
    // would be infinite too and let a finite limit pass. For 1559.5975 it is about 0.156, and the
    // added 1e-4 leaves some room when 0 is expected.
    if (std::isinf(c.expected)) EXPECT_TRUE(std::isinf(limit)) << limit;
    else EXPECT_NEAR(limit, c.expected, c.expected * 1e-4f + 1e-4f);
}

constexpr float kNone = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Modes, FogCull,
    testing::Values(FogCase{"NoFog", FogMode::None, 30, 200, 0.01f, kNone},
                    FogCase{"LinearEndsAtItsEnd", FogMode::Linear, 30, 200, 0.01f, 200},
                    // The shader still fades to pure fog past the end when start and end cross.
                    FogCase{"LinearCrossed", FogMode::Linear, 50, 20, 0.01f, 20},
                    FogCase{"LinearNegativeEnd", FogMode::Linear, -10, -5, 0.01f, 0},
                    FogCase{"LinearEndNotANumber", FogMode::Linear, 0, std::nanf(""), 0.01f, kNone},
                    // exp(-0.004 d) falls under 1/512 at ln(512) / 0.004.
                    FogCase{"Exponential", FogMode::Exponential, 0, 0, 0.004f, 1559.5975f},
                    FogCase{"ExponentialWithoutDensity", FogMode::Exponential, 0, 0, 0.0f, kNone},
                    FogCase{"ExponentialNegativeDensity", FogMode::Exponential, 0, 0, -1.0f, kNone}),
    [](const testing::TestParamInfo<FogCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ms::gfx
