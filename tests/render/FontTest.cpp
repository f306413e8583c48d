#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/render/Font.h"

namespace ms::gfx {
namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontLayout : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        font_ = Font::Load(kFontPath, error).release();
        ASSERT_NE(font_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }
    static Font* font_;
};
Font* FontLayout::font_ = nullptr;

TEST_F(FontLayout, WidthGrowsWithTextAndSize) {
    const float w20 = font_->MeasureWidth("Mission", 20);
    EXPECT_GT(w20, 20.0f);
    EXPECT_GT(font_->MeasureWidth("Mission complete", 20), w20);
    // Different baked sizes round differently, but scale stays close to linear.
    EXPECT_NEAR(font_->MeasureWidth("Mission", 40) / w20, 2.0f, 0.1f);
    EXPECT_EQ(font_->MeasureWidth("", 20), 0.0f);
    EXPECT_EQ(font_->MeasureWidth("abc", 0), 0.0f);
    EXPECT_FLOAT_EQ(font_->MeasureWidth("short\nmuch longer line", 20),
                    font_->MeasureWidth("much longer line", 20));
}

TEST_F(FontLayout, AlignsLinesWithinTheBox) {
    const Rect box{100, 50, 400, 60};
    const float width = font_->MeasureWidth("Score 120", 24);
    auto span = [&](TextAlign align) {
        const auto quads = font_->Layout("Score 120", box, 24, align);
        EXPECT_FALSE(quads.empty());
        float lo = 1e9f, hi = -1e9f, top = 1e9f, bottom = -1e9f;
        for (const GlyphQuad& q : quads) {
            lo = std::min(lo, q.rect.x);
            hi = std::max(hi, q.rect.x + q.rect.w);
            top = std::min(top, q.rect.y);
            bottom = std::max(bottom, q.rect.y + q.rect.h);
        }
        EXPECT_GE(top, box.y);  // vertically centred block stays inside a box taller than a line
        EXPECT_LE(bottom, box.y + box.h);
        return std::pair{lo, hi};
    };
    const auto left = span(TextAlign::Left);
    const auto centre = span(TextAlign::Centre);
    const auto right = span(TextAlign::Right);
    EXPECT_NEAR(left.first, box.x, 4.0f);
    EXPECT_NEAR(right.second, box.x + box.w, 4.0f);
    EXPECT_NEAR(centre.first - box.x, box.x + box.w - centre.second, 4.0f);
    EXPECT_NEAR(right.first - left.first, box.w - width, 1.0f);  // each line starts on a whole pixel
}

TEST_F(FontLayout, GlyphsSampleInsideTheAtlas) {
    for (const GlyphQuad& q : font_->Layout("Àéîõü ABC xyz 0123 !?", {0, 0, 800, 100}, 64, TextAlign::Left)) {
        EXPECT_GE(q.u0, 0.0f);
        EXPECT_LE(q.u1, 1.0f);
        EXPECT_LT(q.u0, q.u1);
        EXPECT_LT(q.v0, q.v1);
    }
    const Vec2 white = font_->WhiteUv();
    const int x = static_cast<int>(white.x * font_->AtlasWidth());
    const int y = static_cast<int>(white.y * font_->AtlasHeight());
    EXPECT_EQ(font_->Atlas()[static_cast<std::size_t>(y) * font_->AtlasWidth() + x], 255);
}

TEST_F(FontLayout, UnknownAndMalformedCharactersNeverBreakLayout) {
    // U+20AC is outside the baked set: drawn as '?'.
    EXPECT_FLOAT_EQ(font_->MeasureWidth("\xE2\x82\xAC", 20), font_->MeasureWidth("?", 20));
    const std::string broken = "ok\xFF\xC3";  // stray byte, then a cut-off sequence
    EXPECT_FALSE(font_->Layout(broken, {0, 0, 200, 40}, 20, TextAlign::Left).empty());
    EXPECT_TRUE(font_->Layout("   ", {0, 0, 200, 40}, 20, TextAlign::Left).empty());
}

// Crisp text: glyphs are rasterised at the pixel size they are drawn at, so each quad covers as
// many screen pixels as it has texels and starts on a whole pixel, at any canvas scale.
TEST_F(FontLayout, GlyphsMapOneTexelToOnePixelAtAnyScale) {
    for (const float scale : {0.8333f, 1.0f, 1.5f, 2.0f, 3.0f}) {
        SCOPED_TRACE(scale);
        font_->BeginFrame();
        const auto quads = font_->Layout("Time 2:59", {10.3f, 7.7f, 300, 40}, 16, TextAlign::Left, scale);
        ASSERT_FALSE(quads.empty());
        for (const GlyphQuad& q : quads) {
            EXPECT_NEAR(q.rect.w * scale, (q.u1 - q.u0) * font_->AtlasWidth(), 1e-3f);
            EXPECT_NEAR(q.rect.h * scale, (q.v1 - q.v0) * font_->AtlasHeight(), 1e-3f);
            EXPECT_NEAR(q.rect.x * scale, std::round(q.rect.x * scale), 1e-3f);
            EXPECT_NEAR(q.rect.y * scale, std::round(q.rect.y * scale), 1e-3f);
        }
    }
    // The size in pixels follows the scale: twice the density, twice the texels.
    EXPECT_EQ(Font::PixelSizeFor(16, 1.0f), 16);
    EXPECT_EQ(Font::PixelSizeFor(16, 2.0f), 32);
    EXPECT_EQ(Font::PixelSizeFor(16, 0.8333f), 13);
    const auto one = font_->Layout("H", {0, 0, 100, 100}, 20, TextAlign::Left, 1.0f);
    const auto two = font_->Layout("H", {0, 0, 100, 100}, 20, TextAlign::Left, 2.0f);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_NEAR((two[0].v1 - two[0].v0) / (one[0].v1 - one[0].v0), 2.0f, 0.15f);
    // The same text keeps its size in canvas units whatever the scale.
    EXPECT_NEAR(two[0].rect.h, one[0].rect.h, 1.0f);
}

// Many sizes in one frame never grow the cache past its bound; they still draw, and the frame after
// the overflow starts the cache over so the sizes in use come back crisp.
TEST_F(FontLayout, CacheStaysBoundedAndRecoversAfterOverflow) {
    font_->BeginFrame();
    for (int px = 8; px < 8 + 3 * Font::kMaxSizes; ++px)
        EXPECT_FALSE(font_->Layout("Ag", {0, 0, 400, 200}, static_cast<float>(px), TextAlign::Left).empty()) << px;
    EXPECT_LE(font_->CachedSizeCount(), Font::kMaxSizes);
    font_->BeginFrame();
    EXPECT_EQ(font_->CachedSizeCount(), 0);
    const auto quads = font_->Layout("A", {0, 0, 400, 200}, 61, TextAlign::Left);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads[0].rect.h, (quads[0].v1 - quads[0].v0) * font_->AtlasHeight(), 1e-3f);
    // A steady frame adds nothing more to the atlas.
    font_->BeginFrame();
    const auto serial = font_->AtlasSerial();
    font_->Layout("A", {0, 0, 400, 200}, 61, TextAlign::Left);
    EXPECT_EQ(font_->AtlasSerial(), serial);
}

TEST(FontLoad, ErrorsNameTheFile) {
    std::string error;
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);

    const auto junk = std::filesystem::temp_directory_path() / "ms_render_junk_font.ttf";
    std::ofstream(junk) << "definitely not a font";
    error.clear();
    EXPECT_EQ(Font::Load(junk.string(), error), nullptr);
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
    std::filesystem::remove(junk);
}

}  // namespace
}  // namespace ms::gfx
