/*
 * Creates, loads, saves and edits pictures stored as rows of four bytes per pixel with no padding.
 * Load and SavePng go through the stb libraries, whose code is built here by the IMPLEMENTATION
 * macros; defining those in a second source file would clash at link time. Both report failure
 * through their result and an error text.
 */
#include "platform/render/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/core/FileWrite.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace ms::gfx {

namespace {

// Clamps to 0..1, then rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128, and values above
// 1 give 255.
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

Bitmap::Bitmap(int width, int height, Color fill) {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    // Widened before multiplying, so the byte count is not computed in int.
    pixels_.resize(static_cast<std::size_t>(width) * height * 4);
    const std::uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (std::size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], px, 4);
}

std::optional<Bitmap> Bitmap::Load(const std::string& path, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The header first, so that a huge size is refused before anything is allocated for it.
    if (!stbi_info(path.c_str(), &w, &h, &channels)) {
        error = "cannot load image '" + path + "': " + stbi_failure_reason();
        return std::nullopt;
    }
    if (w > kMaxFileSide || h > kMaxFileSide) {
        error = "cannot load image '" + path + "': " + std::to_string(w) + "x" + std::to_string(h) +
                " pixels is larger than " + std::to_string(kMaxFileSide) + "x" + std::to_string(kMaxFileSide);
        return std::nullopt;
    }
    // The 4 asks for RGBA whatever the file holds. `channels` receives the file's own count, so
    // the copy below multiplies by 4 instead.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        error = "cannot load image '" + path + "': " + stbi_failure_reason();
        return std::nullopt;
    }
    Bitmap img;
    img.width_ = w;
    img.height_ = h;
    img.pixels_.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    // The pixels have been copied, and the buffer from stbi_load must be released by its caller.
    stbi_image_free(data);
    return img;
}

bool Bitmap::SavePng(const std::string& path, std::string& error) const {
    if (Empty()) {
        error = "cannot save '" + path + "': the image is empty";
        return false;
    }
    // Encoded in memory and written with every step checked: the library's own file writing takes a
    // full disk for success.
    std::string png;
    // Adds to the string behind `context`, so output handed over in pieces stays in order.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    std::string why;
    // The last argument is the distance between rows in bytes.
    if (!stbi_write_png_to_func(append, &png, width_, height_, 4, pixels_.data(), width_ * 4)) {
        why = "cannot encode the image";
    } else if (WriteWholeFile(path, png, why)) {
        return true;
    }
    error = "cannot write PNG '" + path + "': " + why;
    return false;
}

std::array<std::uint8_t, 4> Bitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    // Rows follow one another from the top: in a picture 10 wide, pixel (3, 2) starts at byte (2 *
    // 10 + 3) * 4 = 92.
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

void Bitmap::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
    pixels_[i] = ToByte(c.r);
    pixels_[i + 1] = ToByte(c.g);
    pixels_[i + 2] = ToByte(c.b);
    pixels_[i + 3] = ToByte(c.a);
}

void Bitmap::FlipVertically() {
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows from the outside in. With 5 rows it swaps 0 with 4 and 1 with 3, and the middle
    // row stays.
    for (int y = 0; y < height_ / 2; ++y) {
        std::uint8_t* a = &pixels_[y * row];
        std::uint8_t* b = &pixels_[(height_ - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

}  // namespace ms::gfx
