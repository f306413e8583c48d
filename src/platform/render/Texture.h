#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>

#include "platform/render/Bitmap.h"

namespace ms::gfx {

// A 2D texture in GPU memory.
class Texture {
public:
    // RGBA colour; `smooth` picks linear filtering (with mipmaps) over nearest.
    static std::unique_ptr<Texture> FromBitmap(const Bitmap& image, bool smooth = true, bool repeat = true);
    // One coverage channel, read as white with that alpha (glyph atlases).
    static std::unique_ptr<Texture> FromCoverage(int width, int height, const std::uint8_t* coverage);
    // Uploads a whole new coverage image of the same size into a texture made by FromCoverage.
    void UpdateCoverage(const std::uint8_t* coverage);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    GLuint Handle() const { return texture_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    Texture(GLuint texture, int width, int height) : texture_(texture), width_(width), height_(height) {}
    GLuint texture_;
    int width_;
    int height_;
};

}  // namespace ms::gfx
