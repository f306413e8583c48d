#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/CanvasScaler.h"
#include "platform/render/Font.h"
#include "platform/render/GlProgram.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Rect.h"
#include "platform/render/Texture.h"

namespace ms::gfx {

using SpriteId = std::uint32_t;  // 0 is a plain colour

// How much of a rectangle shows: Horizontal reveals from the left edge, Radial sweeps clockwise
// from the top (12 o'clock); `amount` is 0..1. Ellipse shows only the inscribed ellipse, with a
// smoothed edge, and ignores `amount`.
enum class FillMode { None, Horizontal, Radial, Ellipse };

// Texture coordinates at a rectangle's corners, clockwise from the top left, so that a picture can
// be turned inside a rectangle that stays upright on screen.
struct UvCorners {
    float u[4] = {0, 1, 1, 0};
    float v[4] = {0, 0, 1, 1};
};

struct UiStats {
    int drawCalls = 0;
    int triangles = 0;
};

// Draws the HUD over the 3D view in canvas units. Calls between Begin() and End() queue quads;
// consecutive quads on the same texture go out in one draw call, and plain rectangles share the
// glyph atlas (it holds a white texel), so text and panels batch together.
class UiRenderer {
public:
    static std::unique_ptr<UiRenderer> Create(const std::string& fontPath, std::string& error);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Returns 0 for an empty image.
    SpriteId AddSprite(const Bitmap& image, bool smooth = true);
    // Returns 0 (and says why) when the file cannot be read.
    SpriteId LoadSprite(const std::string& path, std::string& error);
    // A sub-rectangle (pixels, top-left origin) of an existing sprite's image, for sprite sheets.
    // Returns 0 for an unknown sheet or a region outside it.
    SpriteId AddSpriteRegion(SpriteId sheet, int x, int y, int width, int height);
    // Gives a sprite made by AddSprite a new image (pictures made at run time); false for an
    // unknown sprite, a sheet region or an empty image.
    bool ReplaceSprite(SpriteId sprite, const Bitmap& image, bool smooth = true);

    void Begin(const CanvasScaler& canvas);
    void DrawRect(const Rect& rect, const Color& color, FillMode fill = FillMode::None, float amount = 1.0f);
    void DrawSprite(const Rect& rect, SpriteId sprite, const Color& tint = {1, 1, 1, 1},
                    FillMode fill = FillMode::None, float amount = 1.0f);
    // The sprite's whole texture mapped by `uv` (0..1 over the texture, v downward); the texture
    // does not repeat, so what lies outside it shows its border texels. `fill` is None or Ellipse.
    void DrawSpriteUv(const Rect& rect, SpriteId sprite, const UvCorners& uv, const Color& tint = {1, 1, 1, 1},
                      FillMode fill = FillMode::None);
    // An `outline` with alpha draws a rim of about a fourteenth of the text's height around it.
    void DrawText(std::string_view text, const Rect& box, float size, const Color& color,
                  TextAlign align = TextAlign::Left, const Color& outline = {0, 0, 0, 0});
    void End();

    const Font& GetFont() const { return *font_; }
    Font& GetFont() { return *font_; }
    const UiStats& Stats() const { return stats_; }

private:
    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
        float lx, ly;   // position within the rectangle, 0..1
        float radial;   // sweep amount, -1 for no cut, kEllipseCut for the inscribed ellipse
    };
    struct Sprite {
        std::size_t texture;  // index into textures_
        float u0, v0, u1, v1;
        int x, y, width, height;  // pixels within the texture
        bool whole;               // made by AddSprite: the texture is its own
    };
    struct Batch {
        GLuint texture;
        int first;
        int count;
    };

    UiRenderer() = default;
    bool Init(const std::string& fontPath, std::string& error);
    static constexpr float kEllipseCut = 2.0f;  // the shader reads values above 1.5 as the ellipse
    void Quad(const Rect& r, GLuint texture, float u0, float v0, float u1, float v1, const Color& c,
              float lx1, float radial);
    void Quad(const Rect& r, GLuint texture, const UvCorners& uv, const Color& c, float lx1, float radial);
    void Flush();

    std::unique_ptr<GlProgram> program_;
    std::unique_ptr<Font> font_;
    std::unique_ptr<Texture> atlas_;
    std::vector<std::unique_ptr<Texture>> textures_;
    std::vector<Sprite> sprites_;  // index = id - 1
    GLuint vao_ = 0, vbo_ = 0;
    std::size_t capacity_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::vector<GlyphQuad> glyphs_;  // scratch for one text's layout, kept between frames
    std::uint64_t atlasSerial_ = 0;  // of the font atlas as last uploaded
    float pixelScale_ = 1.0f;
    bool begun_ = false;
    UiStats stats_;
};

}  // namespace ms::gfx
