/*
 * Checks how a canvas designed for 1280 x 720 is fitted to a drawable of another size. A table
 * drives one parameterised test that sets the drawable size and then reads back the scale and the
 * canvas size; two further tests cover converting points and unusable sizes. In each table row the
 * canvas size is the drawable size divided by the scale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CaseName.h"
#include "platform/render/CanvasScaler.h"

namespace ms::gfx {
namespace {

struct CanvasCase {
    const char* name;
    int drawableW, drawableH;
    // Chooses between the width ratio at 0 and the height ratio at 1. For 2560 x 720 the ratios
    // are 2 and 1, so 0.5 gives sqrt(2 x 1) = 1.4142.
    float match;
    float scale, width, height;
};

class CanvasScaling : public testing::TestWithParam<CanvasCase> {};

TEST_P(CanvasScaling, ScalesToTheDrawable) {
    const CanvasCase c = GetParam();
    CanvasScaler canvas(1280, 720, c.match);
    canvas.SetDrawableSize(c.drawableW, c.drawableH);
    EXPECT_NEAR(canvas.Scale(), c.scale, 1e-4f);
    EXPECT_NEAR(canvas.Width(), c.width, 0.05f);
    EXPECT_NEAR(canvas.Height(), c.height, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CanvasScaling,
                         testing::Values(CanvasCase{"ReferenceSize", 1280, 720, 1, 1, 1280, 720},
                                         CanvasCase{"HighDpiMatchingHeight", 2560, 1440, 1, 2, 1280, 720},
                                         CanvasCase{"HighDpiMatchingWidth", 2560, 1440, 0, 2, 1280, 720},
                                         // Taller screen: matching height widens nothing but
                                         // narrows the canvas; matching width makes it taller.
                                         CanvasCase{"TallerMatchingHeight", 1280, 1024, 1, 1024.0f / 720, 900, 720},
                                         CanvasCase{"TallerMatchingWidth", 1280, 1024, 0, 1, 1280, 1024},
                                         // Ultra-wide phone in landscape.
                                         CanvasCase{"UltraWideMatchingHeight", 2400, 1080, 1, 1.5f, 1600, 720},
                                         // Half-way match: geometric mean of the two scales.
                                         CanvasCase{"WideHalfWayMatch", 2560, 720, 0.5f, 1.41421356f, 1810.19f,
                                                    509.12f}),
                         test::CaseName());

TEST(CanvasScaler, ConvertsBetweenCanvasAndDrawablePixels) {
    CanvasScaler canvas(1280, 720, 1);
    // Both ratios are 1.5 here (1920 / 1280 and 1080 / 720), so 960 drawable pixels become 640
    // canvas units.
    canvas.SetDrawableSize(1920, 1080);
    const Vec2 c = canvas.ToCanvas({960, 540});
    EXPECT_FLOAT_EQ(c.x, 640);
    EXPECT_FLOAT_EQ(c.y, 360);
    const Vec2 d = canvas.ToDrawable({1280, 720});
    EXPECT_FLOAT_EQ(d.x, 1920);
    EXPECT_FLOAT_EQ(d.y, 1080);
}

TEST(CanvasScaler, BadSizesFallBackInsteadOfProducingNaN) {
    // A negative, a zero and a NaN at once; the drawable sides are then raised to 1 pixel, which
    // keeps the scale above zero.
    CanvasScaler canvas(-5, 0, std::nanf(""));
    canvas.SetDrawableSize(0, -3);
    EXPECT_TRUE(std::isfinite(canvas.Scale()));
    EXPECT_GT(canvas.Scale(), 0.0f);
    EXPECT_EQ(canvas.DrawableWidth(), 1);
    EXPECT_EQ(canvas.DrawableHeight(), 1);
}

}  // namespace
}  // namespace ms::gfx
