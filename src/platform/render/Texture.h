#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>

#include "platform/render/Bitmap.h"

namespace ms::gfx {

// How a mesh texture lies on surfaces. With a tile size it is laid by world position (walls by
// their height and run along the wall, floors and roofs from above), so one facade keeps its windows
// one storey tall on a building of any size. A glow mask texture's alpha says how much of the
// scene's window light each texel gives off, instead of how opaque it is.
struct TextureMapping {
    float tileWidth = 0;   // metres one repeat covers along a wall; 0 = the mesh's own UVs
    float tileHeight = 0;  // metres one repeat covers upward
    bool glowMask = false;
};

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
