/*
 * Puts Bitmap through saving, loading, flipping and failing input. Colours go in as floats and are
 * read back as four bytes per pixel, so the expected values also pin down that conversion.
 * Failures come back as false or an empty result with a message in the caller's error string.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/Bitmap.h"

namespace ms::gfx {
namespace {

TEST(Bitmap, PngRoundTripKeepsPixels) {
    Bitmap img(5, 3, {0, 0, 1, 1});
    img.SetPixel(0, 0, {1, 0, 0, 1});
    // Alpha 0.5 is 127.5 in bytes and must read back as 128, so it is rounded up, not cut off. The
    // pixel is the last one of a 5 x 3 image.
    img.SetPixel(4, 2, {0, 1, 0, 0.5f});
    const auto path = (std::filesystem::temp_directory_path() / "ms_render_roundtrip.png").string();
    std::string error;
    ASSERT_TRUE(img.SavePng(path, error)) << error;
    const auto back = Bitmap::Load(path, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->Width(), 5);
    EXPECT_EQ(back->Height(), 3);
    EXPECT_EQ(back->Pixel(0, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(back->Pixel(4, 2), (std::array<std::uint8_t, 4>{0, 255, 0, 128}));
    EXPECT_EQ(back->Pixel(2, 1), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    std::filesystem::remove(path);
}

TEST(Bitmap, FlipSwapsRows) {
    Bitmap img(2, 3);
    img.SetPixel(1, 0, {1, 1, 1, 1});
    img.FlipVertically();
    EXPECT_EQ(img.Pixel(1, 2)[0], 255);
    EXPECT_EQ(img.Pixel(1, 0)[0], 0);
}

TEST(Bitmap, BadInputIsReportedNotFatal) {
    std::string error;
    EXPECT_FALSE(Bitmap::Load("/nonexistent/sprite.png", error));
    EXPECT_NE(error.find("/nonexistent/sprite.png"), std::string::npos);

    const Bitmap empty(0, 4);
    EXPECT_TRUE(empty.Empty());
    EXPECT_FALSE(empty.SavePng("/tmp/ms_never_written.png", error));
    EXPECT_NE(error.find("empty"), std::string::npos);

    Bitmap img(2, 2);
    // The encoder's own file writing would call a full device a success.
    EXPECT_FALSE(img.SavePng("/dev/full", error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;

    // Both coordinates lie outside the 2 x 2 image. Reads outside it give four zero bytes.
    img.SetPixel(-1, 5, {1, 1, 1, 1});  // ignored
    EXPECT_EQ(img.Pixel(9, 9), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace ms::gfx
