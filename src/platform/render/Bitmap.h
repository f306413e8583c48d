#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace ms::gfx {

// An RGBA8 picture in memory, top row first.
class Bitmap {
public:
    Bitmap() = default;
    // Sizes below one pixel give an empty image.
    Bitmap(int width, int height, Color fill = {0, 0, 0, 0});

    // Pictures from files are at most this many pixels a side: a small file can claim a huge size.
    static constexpr int kMaxFileSide = 4096;

    // Loads a PNG (or any format stb_image reads) of at most kMaxFileSide a side; on failure
    // returns nothing and says why in `error`.
    static std::optional<Bitmap> Load(const std::string& path, std::string& error);
    bool SavePng(const std::string& path, std::string& error) const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    const std::uint8_t* Data() const { return pixels_.data(); }
    std::uint8_t* Data() { return pixels_.data(); }

    // Out-of-range reads give transparent black; out-of-range writes are ignored.
    std::array<std::uint8_t, 4> Pixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    void FlipVertically();

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace ms::gfx
