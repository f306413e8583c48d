#include <gtest/gtest.h>

#include <algorithm>

#include "platform/view/FacadeImages.h"

namespace ms {
namespace {

FacadeTexture Front(const char* pattern, float litRatio, int seed = 1) {
    FacadeTexture f("front");
    f.pattern = pattern;
    f.litRatio = litRatio;
    f.seed = seed;
    return f;
}

// The alpha channel is the night glow: only inside lit windows, so walls, frames and dark windows
// never shine; and about the asked share of the windows is lit.
TEST(FacadeImages, GlowOnlyInLitWindowsAtAboutTheRatio) {
    for (const char* pattern : {"brick", "concrete", "glass"}) {
        SCOPED_TRACE(pattern);
        const FacadeTexture f = Front(pattern, 0.35f);
        const gfx::Bitmap image = FacadeImages::Make(f);
        const int cell = FacadeImages::kCellPixels;
        ASSERT_EQ(image.Width(), FacadeImages::kBays * cell);
        ASSERT_EQ(image.Height(), FacadeImages::kFloors * cell);
        int lit = 0;
        for (int floor = 0; floor < FacadeImages::kFloors; ++floor)
            for (int bay = 0; bay < FacadeImages::kBays; ++bay) {
                int glowing = 0;
                for (int y = floor * cell; y < (floor + 1) * cell; ++y)
                    for (int x = bay * cell; x < (bay + 1) * cell; ++x) glowing += image.Pixel(x, y)[3] > 0;
                const bool windowLit = FacadeImages::WindowLit(f, bay, floor);
                EXPECT_EQ(glowing > 0, windowLit) << bay << "," << floor;
                // Frame and wall round the glass stay dark: well under the whole cell glows.
                EXPECT_LT(glowing, cell * cell * 3 / 4);
                lit += windowLit;
            }
        EXPECT_NEAR(lit / 64.0, 0.35, 0.15);
    }
    EXPECT_EQ(FacadeImages::WindowLit(Front("brick", 0.0f), 3, 3), false);
    EXPECT_EQ(FacadeImages::WindowLit(Front("brick", 1.0f), 3, 3), true);
}

TEST(FacadeImages, SameSeedSamePictureOtherSeedOtherWindows) {
    const gfx::Bitmap a = FacadeImages::Make(Front("concrete", 0.5f, 4));
    const gfx::Bitmap b = FacadeImages::Make(Front("concrete", 0.5f, 4));
    const gfx::Bitmap c = FacadeImages::Make(Front("concrete", 0.5f, 5));
    ASSERT_EQ(a.Width() * a.Height(), c.Width() * c.Height());
    const std::size_t bytes = static_cast<std::size_t>(a.Width()) * a.Height() * 4;
    EXPECT_TRUE(std::equal(a.Data(), a.Data() + bytes, b.Data()));
    EXPECT_FALSE(std::equal(a.Data(), a.Data() + bytes, c.Data()));
}

// Walls take the picture by world position, one cell per bay and storey, so a window keeps its
// size on a building of any size; lamp glass and crossings keep to their mesh.
TEST(FacadeImages, MappingByPattern) {
    FacadeTexture f = Front("brick", 0.3f);
    f.bayWidth = 2.5f;
    f.floorHeight = 3.0f;
    const gfx::TextureMapping walls = FacadeImages::Mapping(f);
    EXPECT_FLOAT_EQ(walls.tileWidth, 2.5f * FacadeImages::kBays);
    EXPECT_FLOAT_EQ(walls.tileHeight, 3.0f * FacadeImages::kFloors);
    EXPECT_TRUE(walls.glowMask);

    const gfx::TextureMapping glass = FacadeImages::Mapping(Front("glow", 1));
    EXPECT_EQ(glass.tileWidth, 0);
    EXPECT_TRUE(glass.glowMask);
    EXPECT_EQ(FacadeImages::Make(Front("glow", 1)).Pixel(0, 0)[3], 255);

    FacadeTexture zebra = Front("stripes", 0);
    zebra.wall = {0, 0, 0, 1};
    zebra.frame = {1, 1, 1, 1};
    zebra.windowWidth = 0.5f;
    EXPECT_EQ(FacadeImages::Mapping(zebra).tileWidth, 0);
    EXPECT_FALSE(FacadeImages::Mapping(zebra).glowMask);
    const gfx::Bitmap bars = FacadeImages::Make(zebra);
    const int cell = FacadeImages::kCellPixels;
    int painted = 0;
    for (int x = 0; x < bars.Width(); ++x) painted += bars.Pixel(x, 0)[0] > 128;
    EXPECT_EQ(painted, FacadeImages::kBays * cell / 2);
    EXPECT_GT(bars.Pixel(cell / 2, 0)[0], 128);  // a bar in the middle of each cell
    EXPECT_LT(bars.Pixel(0, 0)[0], 128);
}

}  // namespace
}  // namespace ms
