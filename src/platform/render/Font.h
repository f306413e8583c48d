#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Rect.h"

namespace ms::gfx {

enum class TextAlign { Left, Centre, Right };

// One glyph ready to draw: where it goes (canvas units) and which part of the atlas it shows.
struct GlyphQuad {
    Rect rect;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// A TrueType font baked once into a single-channel glyph atlas at a few pixel sizes (Basic Latin
// and Latin-1). Text is laid out from the nearest baked size that is not smaller than the asked one,
// so scaled-down glyphs stay sharp. Characters outside the baked set show as '?'.
class Font {
public:
    static std::unique_ptr<Font> Load(const std::string& path, std::string& error);

    int AtlasWidth() const { return atlasWidth_; }
    int AtlasHeight() const { return atlasHeight_; }
    const std::vector<std::uint8_t>& Atlas() const { return atlas_; }  // coverage, 0..255
    // A fully covered texel, so solid rectangles can share the text's texture.
    Vec2 WhiteUv() const { return whiteUv_; }

    float LineHeight(float size) const { return lineHeight_ * size; }
    // Width of the widest line of `text` at `size`.
    float MeasureWidth(std::string_view text, float size) const;
    // Lines are aligned horizontally within `box` and the block is centred vertically in it.
    // `pixelScale` is drawable pixels per unit of `size`, used to pick the baked size.
    std::vector<GlyphQuad> Layout(std::string_view text, const Rect& box, float size, TextAlign align,
                                  float pixelScale = 1.0f) const;

private:
    struct Glyph {
        float u0, v0, u1, v1;
        float xoff, yoff, xoff2, yoff2, advance;  // in pixels of the baked size
    };
    struct BakedSize {
        float pixelHeight;
        std::vector<Glyph> glyphs;
    };

    Font() = default;
    const BakedSize& PickSize(float pixels) const;
    static int GlyphIndex(std::uint32_t codepoint);
    static std::vector<std::vector<std::uint32_t>> SplitLines(std::string_view utf8);

    int atlasWidth_ = 0;
    int atlasHeight_ = 0;
    std::vector<std::uint8_t> atlas_;
    Vec2 whiteUv_;
    float ascent_ = 0;      // per unit of size
    float lineHeight_ = 0;  // per unit of size
    std::vector<BakedSize> sizes_;
};

}  // namespace ms::gfx
