#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Rect.h"

struct stbtt_fontinfo;

namespace ms::gfx {

enum class TextAlign { Left, Centre, Right };

// One glyph ready to draw: where it goes (canvas units) and which part of the atlas it shows.
struct GlyphQuad {
    Rect rect;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// A TrueType font whose glyphs are rasterised on demand at the exact physical pixel size they are
// drawn at (Basic Latin and Latin-1), into one single-channel atlas, and placed on whole pixels, so
// text is never a scaled bitmap. The cache holds at most kMaxSizes pixel sizes in a fixed atlas;
// when either runs out, the glyphs that do not fit are drawn from the nearest size already cached
// for that frame and the cache starts over at the next BeginFrame(). Once the sizes on screen are
// cached, laying out text allocates nothing. Characters outside the set show as '?'.
class Font {
public:
    static constexpr int kMaxSizes = 12;
    static constexpr int kMinPixels = 6;
    static constexpr int kMaxPixels = 160;  // larger text is scaled up from this size

    static std::unique_ptr<Font> Load(const std::string& path, std::string& error);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int AtlasWidth() const { return atlasWidth_; }
    int AtlasHeight() const { return atlasHeight_; }
    const std::vector<std::uint8_t>& Atlas() const { return atlas_; }  // coverage, 0..255
    // Changes whenever the atlas's pixels change, so a copy on the GPU knows to follow.
    std::uint64_t AtlasSerial() const { return atlasSerial_; }
    // A fully covered texel, so solid rectangles can share the text's texture.
    Vec2 WhiteUv() const { return whiteUv_; }

    // Starts a frame: a cache that overflowed during the last one is emptied here, before any
    // quad can point into it.
    void BeginFrame();

    // The pixel size glyphs are rasterised at for text of `size` units at `pixelScale` pixels per unit.
    static int PixelSizeFor(float size, float pixelScale);
    int CachedSizeCount() const { return static_cast<int>(sizes_.size()); }

    float LineHeight(float size) const { return lineHeight_ * size; }
    // Width of the widest line of `text` at `size`.
    float MeasureWidth(std::string_view text, float size, float pixelScale = 1.0f);
    // Lines are aligned horizontally within `box` and the block is centred vertically in it.
    // `pixelScale` is drawable pixels per unit of `size` (and of `box`). Appends to `out`.
    void Layout(std::string_view text, const Rect& box, float size, TextAlign align, float pixelScale,
                std::vector<GlyphQuad>& out);
    std::vector<GlyphQuad> Layout(std::string_view text, const Rect& box, float size, TextAlign align,
                                  float pixelScale = 1.0f);

private:
    static constexpr int kGlyphCount = 95 + 96;
    struct Glyph {
        bool cached = false;
        bool fits = false;        // false: no room was left for it; draw it from another size
        std::int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bitmap box around the pen, pixels
        std::uint16_t ax = 0, ay = 0;                 // top-left in the atlas
        float advance = 0;                            // pixels
    };
    struct SizeCache {
        int pixels = 0;
        float scale = 0;  // font units to pixels
        std::array<Glyph, kGlyphCount> glyphs;
    };

    Font() = default;
    SizeCache* SizeFor(int pixels);
    const Glyph& GlyphAt(SizeCache& size, int index);
    bool Pack(int w, int h, int& x, int& y);
    void Reset();
    static int GlyphIndex(std::uint32_t codepoint);

    std::vector<unsigned char> file_;
    std::unique_ptr<stbtt_fontinfo> info_;
    int atlasWidth_ = 0;
    int atlasHeight_ = 0;
    std::vector<std::uint8_t> atlas_;
    std::uint64_t atlasSerial_ = 1;
    Vec2 whiteUv_;
    float ascent_ = 0;      // per unit of size
    float lineHeight_ = 0;  // per unit of size
    float unitScale_ = 0;   // font units per pixel of height 1
    std::vector<std::unique_ptr<SizeCache>> sizes_;  // reserved to kMaxSizes
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    bool overflowed_ = false;
    bool resetLastFrame_ = false;
};

}  // namespace ms::gfx
