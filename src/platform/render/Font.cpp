#include "platform/render/Font.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace ms::gfx {

namespace {

constexpr int kAtlasSize = 1024;
constexpr int kWhiteRows = 4;  // below the packed area
constexpr float kBakedSizes[] = {16.0f, 32.0f, 64.0f};
constexpr int kAsciiFirst = 32, kAsciiCount = 95;
constexpr int kLatinFirst = 160, kLatinCount = 96;

// Decodes UTF-8; malformed bytes become U+FFFD so bad text never stops layout.
std::vector<std::uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<std::uint32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) { cp = c; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else { out.push_back(0xFFFD); ++i; continue; }
        if (i + extra >= s.size()) {  // cut off mid-character
            out.push_back(0xFFFD);
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) { out.push_back(0xFFFD); ++i; continue; }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

}  // namespace

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open font '" + path + "'";
        return nullptr;
    }
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (file.empty() || stbtt_GetFontOffsetForIndex(file.data(), 0) < 0 ||
        !stbtt_InitFont(&info, file.data(), stbtt_GetFontOffsetForIndex(file.data(), 0))) {
        error = "font '" + path + "' is not a TrueType font";
        return nullptr;
    }

    std::unique_ptr<Font> font(new Font());
    font->atlasWidth_ = kAtlasSize;
    font->atlasHeight_ = kAtlasSize + kWhiteRows;
    font->atlas_.assign(static_cast<std::size_t>(font->atlasWidth_) * font->atlasHeight_, 0);

    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    const float unit = stbtt_ScaleForPixelHeight(&info, 1.0f);
    font->ascent_ = ascent * unit;
    font->lineHeight_ = (ascent - descent + lineGap) * unit;

    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, font->atlas_.data(), kAtlasSize, kAtlasSize, kAtlasSize, 1, nullptr)) {
        error = "cannot start baking font '" + path + "'";
        return nullptr;
    }
    std::vector<std::vector<stbtt_packedchar>> packed;
    std::vector<stbtt_pack_range> ranges;
    for (const float size : kBakedSizes) {
        packed.emplace_back(kAsciiCount);
        packed.emplace_back(kLatinCount);
        ranges.push_back({size, kAsciiFirst, nullptr, kAsciiCount, packed[packed.size() - 2].data(), 0, 0});
        ranges.push_back({size, kLatinFirst, nullptr, kLatinCount, packed.back().data(), 0, 0});
    }
    const int ok = stbtt_PackFontRanges(&pc, file.data(), 0, ranges.data(), static_cast<int>(ranges.size()));
    stbtt_PackEnd(&pc);
    if (!ok) {
        error = "font '" + path + "' does not fit its glyph atlas";
        return nullptr;
    }

    const float invW = 1.0f / font->atlasWidth_;
    const float invH = 1.0f / font->atlasHeight_;
    for (std::size_t s = 0; s < std::size(kBakedSizes); ++s) {
        BakedSize baked{kBakedSizes[s], {}};
        for (int part = 0; part < 2; ++part) {
            for (const stbtt_packedchar& pcr : packed[s * 2 + part]) {
                baked.glyphs.push_back({pcr.x0 * invW, pcr.y0 * invH, pcr.x1 * invW, pcr.y1 * invH,
                                        pcr.xoff, pcr.yoff, pcr.xoff2, pcr.yoff2, pcr.xadvance});
            }
        }
        font->sizes_.push_back(std::move(baked));
    }
    std::fill(font->atlas_.begin() + static_cast<std::ptrdiff_t>(kAtlasSize) * kAtlasSize,
              font->atlas_.end(), 255);
    font->whiteUv_ = {1.5f * invW, (kAtlasSize + kWhiteRows * 0.5f) * invH};
    return font;
}

int Font::GlyphIndex(std::uint32_t cp) {
    if (cp >= kAsciiFirst && cp < kAsciiFirst + kAsciiCount) return static_cast<int>(cp - kAsciiFirst);
    if (cp >= kLatinFirst && cp < kLatinFirst + kLatinCount)
        return kAsciiCount + static_cast<int>(cp - kLatinFirst);
    if (cp == '\t') return 0;  // as a space
    return '?' - kAsciiFirst;
}

std::vector<std::vector<std::uint32_t>> Font::SplitLines(std::string_view utf8) {
    std::vector<std::vector<std::uint32_t>> lines(1);
    for (const std::uint32_t cp : DecodeUtf8(utf8)) {
        if (cp == '\n') lines.emplace_back();
        else if (cp >= 32 || cp == '\t') lines.back().push_back(cp);
    }
    return lines;
}

const Font::BakedSize& Font::PickSize(float pixels) const {
    for (const BakedSize& s : sizes_)
        if (s.pixelHeight >= pixels) return s;
    return sizes_.back();
}

float Font::MeasureWidth(std::string_view text, float size) const {
    if (!(size > 0)) return 0;
    const BakedSize& baked = PickSize(size);
    const float k = size / baked.pixelHeight;
    float widest = 0;
    for (const auto& line : SplitLines(text)) {
        float w = 0;
        for (const std::uint32_t cp : line) w += baked.glyphs[GlyphIndex(cp)].advance * k;
        widest = std::max(widest, w);
    }
    return widest;
}

std::vector<GlyphQuad> Font::Layout(std::string_view text, const Rect& box, float size,
                                    TextAlign align, float pixelScale) const {
    std::vector<GlyphQuad> quads;
    if (!(size > 0) || !(pixelScale > 0)) return quads;
    const BakedSize& baked = PickSize(size * pixelScale);
    const float k = size / baked.pixelHeight;
    const auto lines = SplitLines(text);
    const float lineH = LineHeight(size);
    float baseline = box.y + (box.h - lineH * lines.size()) * 0.5f + ascent_ * size;
    for (const auto& line : lines) {
        float width = 0;
        for (const std::uint32_t cp : line) width += baked.glyphs[GlyphIndex(cp)].advance * k;
        float x = box.x;
        if (align == TextAlign::Centre) x += (box.w - width) * 0.5f;
        else if (align == TextAlign::Right) x += box.w - width;
        for (const std::uint32_t cp : line) {
            const Glyph& g = baked.glyphs[GlyphIndex(cp)];
            if (g.xoff2 > g.xoff && g.yoff2 > g.yoff) {
                quads.push_back({{x + g.xoff * k, baseline + g.yoff * k, (g.xoff2 - g.xoff) * k,
                                  (g.yoff2 - g.yoff) * k},
                                 g.u0, g.v0, g.u1, g.v1});
            }
            x += g.advance * k;
        }
        baseline += lineH;
    }
    return quads;
}

}  // namespace ms::gfx
