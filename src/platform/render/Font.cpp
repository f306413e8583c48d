#include "platform/render/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

// The glyph cache packs its own shelves, but the inspector's font atlas links against this
// rect packer: the system library's build of it does not match the header it was compiled with.
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace ms::gfx {

namespace {

constexpr int kAtlasSize = 1024;
constexpr int kWhiteRows = 4;  // below the glyph area
constexpr int kPad = 1;        // empty texels around each glyph, so linear sampling never bleeds
// The two ranges, 32..126 and 160..255, share one run of 191 glyph indices.
constexpr int kAsciiFirst = 32, kAsciiCount = 95;
constexpr int kLatinFirst = 160, kLatinCount = 96;

// Walks UTF-8 one code point at a time; malformed bytes become U+FFFD so bad text never stops
// layout. Nothing is allocated.
struct Utf8Reader {
    std::string_view s;
    std::size_t i = 0;

    // Returns false only at the end of the text. Otherwise it consumes at least one byte, so loops
    // over it end.
    bool Next(std::uint32_t& cp) {
        if (i >= s.size()) return false;
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        if (c < 0x80) { cp = c; ++i; return true; }
        // The leading byte tells how many bytes follow and holds the top bits: C3 gives 3 and one
        // more byte.
        if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else { cp = 0xFFFD; ++i; return true; }
        if (i + extra >= s.size()) {  // cut off mid-character
            cp = 0xFFFD;
            i = s.size();
            return true;
        }
        std::uint32_t v = cp;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            // Skips only the leading byte, so the byte that broke the sequence is read afresh as a
            // possible start.
            if ((cc & 0xC0) != 0x80) { cp = 0xFFFD; ++i; return true; }
            // Each following byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            v = (v << 6) | (cc & 0x3F);
        }
        cp = v;
        i += extra + 1;
        return true;
    }
};

// Callers deal with newlines first; other control characters below 32 are skipped, except tab.
bool Printable(std::uint32_t cp) { return cp >= 32 || cp == '\t'; }

// The inverse of GlyphIndex for cached glyphs: index 168 gives 160 + 168 - 95 = 233.
std::uint32_t CodepointOf(int index) {
    return index < kAsciiCount ? static_cast<std::uint32_t>(kAsciiFirst + index)
                               : static_cast<std::uint32_t>(kLatinFirst + index - kAsciiCount);
}

}  // namespace

// Defined here, where stbtt_fontinfo is a complete type, as deleting it requires.
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open font '" + path + "'";
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font());
    font->file_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    font->info_ = std::make_unique<stbtt_fontinfo>();
    // stb_truetype keeps this pointer and reads the font through it later, so file_ must stay
    // unchanged for as long as info_ is used.
    const unsigned char* data = font->file_.data();
    if (font->file_.empty() || stbtt_GetFontOffsetForIndex(data, 0) < 0 ||
        !stbtt_InitFont(font->info_.get(), data, stbtt_GetFontOffsetForIndex(data, 0))) {
        error = "font '" + path + "' is not a TrueType font";
        return nullptr;
    }
    font->atlasWidth_ = kAtlasSize;
    font->atlasHeight_ = kAtlasSize + kWhiteRows;
    font->atlas_.assign(static_cast<std::size_t>(font->atlasWidth_) * font->atlasHeight_, 0);
    std::fill(font->atlas_.begin() + static_cast<std::ptrdiff_t>(kAtlasSize) * kAtlasSize, font->atlas_.end(), 255);
    // The middle of the white rows, at v = 1026 / 1028, so linear sampling there touches only
    // white texels.
    font->whiteUv_ = {1.5f / font->atlasWidth_, (kAtlasSize + kWhiteRows * 0.5f) / font->atlasHeight_};

    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(font->info_.get(), &ascent, &descent, &lineGap);
    // Metrics are kept for size 1 and multiplied by the size later. With ascent 800, descent -200
    // and gap 100, the scale is 1/1000, the ascent 0.8 and the line height 1.1.
    font->unitScale_ = stbtt_ScaleForPixelHeight(font->info_.get(), 1.0f);
    font->ascent_ = ascent * font->unitScale_;
    font->lineHeight_ = (ascent - descent + lineGap) * font->unitScale_;
    font->sizes_.reserve(kMaxSizes);
    return font;
}

int Font::PixelSizeFor(float size, float pixelScale) {
    const float px = size * pixelScale;
    // NaN and infinity cannot be rounded to an int, so they take the largest size.
    if (!std::isfinite(px)) return kMaxPixels;
    return std::clamp(static_cast<int>(std::lround(px)), kMinPixels, kMaxPixels);
}

// If every frame overflows, resets happen at every second call: the one after a reset only clears
// the flags.
void Font::BeginFrame() {
    // A reset that did not cure the overflow would only repeat every frame: keep what there is.
    if (overflowed_ && !resetLastFrame_) {
        Reset();
        resetLastFrame_ = true;
    } else {
        resetLastFrame_ = false;
    }
    overflowed_ = false;
}

void Font::Reset() {
    sizes_.clear();
    // Stops before the white rows, so whiteUv_ stays valid through a reset.
    std::fill(atlas_.begin(), atlas_.begin() + static_cast<std::ptrdiff_t>(kAtlasSize) * kAtlasSize, 0);
    shelfX_ = shelfY_ = shelfH_ = 0;
    ++atlasSerial_;
}

// Fills shelves from left to right; a shelf is as high as its tallest glyph. `x` and `y` are set
// only on success.
bool Font::Pack(int w, int h, int& x, int& y) {
    if (w > kAtlasSize || h > kAtlasSize) return false;
    if (shelfX_ + w > kAtlasSize) {  // the next shelf
        // With shelfX_ at 1000, a width of 30 would reach 1030, past 1024, so it starts a new
        // shelf. The move stays even if the height check then fails.
        shelfY_ += shelfH_;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    if (shelfY_ + h > kAtlasSize) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

Font::SizeCache* Font::SizeFor(int pixels) {
    // The caches are held by pointer, so a returned SizeCache stays where it is when others are
    // added, until Reset.
    for (auto& s : sizes_)
        if (s->pixels == pixels) return s.get();
    if (static_cast<int>(sizes_.size()) >= kMaxSizes) {
        overflowed_ = true;
        return nullptr;
    }
    auto cache = std::make_unique<SizeCache>();
    cache->pixels = pixels;
    cache->scale = stbtt_ScaleForPixelHeight(info_.get(), static_cast<float>(pixels));
    sizes_.push_back(std::move(cache));
    return sizes_.back().get();
}

// Fills in the advance and the box before looking for room, so a glyph that finds none still takes
// its proper space in the line.
const Font::Glyph& Font::GlyphAt(SizeCache& size, int index) {
    Glyph& g = size.glyphs[static_cast<std::size_t>(index)];
    if (g.cached) return g;
    g.cached = true;
    const int cp = static_cast<int>(CodepointOf(index));
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(info_.get(), cp, &advance, &bearing);
    g.advance = advance * size.scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(info_.get(), cp, size.scale, size.scale, &x0, &y0, &x1, &y1);
    g.x0 = static_cast<std::int16_t>(x0);
    g.y0 = static_cast<std::int16_t>(y0);
    g.x1 = static_cast<std::int16_t>(x1);
    g.y1 = static_cast<std::int16_t>(y1);
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) {  // a space: nothing to draw
        g.fits = true;
        return g;
    }
    int ax = 0, ay = 0;
    if (!Pack(w + 2 * kPad, h + 2 * kPad, ax, ay)) {
        overflowed_ = true;
        g.cached = false;  // try again after the reset
        return g;
    }
    // Points past the padding at the glyph's own first texel; a 10x12 glyph takes up 12x14 in the
    // atlas.
    g.ax = static_cast<std::uint16_t>(ax + kPad);
    g.ay = static_cast<std::uint16_t>(ay + kPad);
    // Writes straight into the atlas, with the atlas width as the row stride.
    stbtt_MakeCodepointBitmap(info_.get(), atlas_.data() + static_cast<std::size_t>(g.ay) * atlasWidth_ + g.ax, w,
                              h, atlasWidth_, size.scale, size.scale, cp);
    g.fits = true;
    ++atlasSerial_;
    return g;
}

// 'A' (65) gives 33 and U+00E9 (233) gives 95 + 73 = 168. Code points outside both ranges, U+FFFD
// included, are shown as '?'.
int Font::GlyphIndex(std::uint32_t cp) {
    if (cp >= kAsciiFirst && cp < kAsciiFirst + kAsciiCount) return static_cast<int>(cp - kAsciiFirst);
    if (cp >= kLatinFirst && cp < kLatinFirst + kLatinCount)
        return kAsciiCount + static_cast<int>(cp - kLatinFirst);
    if (cp == '\t') return 0;  // as a space
    return '?' - kAsciiFirst;
}

float Font::MeasureWidth(std::string_view text, float size, float pixelScale) {
    // Written as negated comparisons so that NaN is refused too.
    if (!(size > 0) || !(pixelScale > 0)) return 0;
    // Advances come from the metrics alone, so measuring rasterises nothing.
    const int pixels = PixelSizeFor(size, pixelScale);
    const float k = stbtt_ScaleForPixelHeight(info_.get(), static_cast<float>(pixels));
    // Matches the growth Layout applies past kMaxPixels, then turns pixels into units: 32 pixels
    // at pixelScale 2 are 16 units.
    const float toUnits = std::max(1.0f, size * pixelScale / kMaxPixels) / pixelScale;
    float widest = 0, width = 0;
    Utf8Reader reader{text};
    std::uint32_t cp = 0;
    while (reader.Next(cp)) {
        if (cp == '\n') {
            widest = std::max(widest, width);
            width = 0;
            continue;
        }
        if (!Printable(cp)) continue;
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(info_.get(), static_cast<int>(CodepointOf(GlyphIndex(cp))), &advance, &bearing);
        width += advance * k;
    }
    // The last line has no newline to record it, so it is compared here.
    return std::max(widest, width) * toUnits;
}

std::vector<GlyphQuad> Font::Layout(std::string_view text, const Rect& box, float size, TextAlign align,
                                    float pixelScale) {
    std::vector<GlyphQuad> quads;
    Layout(text, box, size, align, pixelScale, quads);
    return quads;
}

// Appends to `out` and leaves what is already there, so several texts can share one list.
void Font::Layout(std::string_view text, const Rect& box, float size, TextAlign align, float pixelScale,
                  std::vector<GlyphQuad>& out) {
    if (!(size > 0) || !(pixelScale > 0) || !std::isfinite(size) || !std::isfinite(pixelScale)) return;
    const int pixels = PixelSizeFor(size, pixelScale);
    SizeCache* cache = SizeFor(pixels);
    if (!cache) {  // every slot taken this frame: the nearest cached size stands in until the reset
        for (auto& s : sizes_)
            if (!cache || std::abs(s->pixels - pixels) < std::abs(cache->pixels - pixels)) cache = s.get();
        if (!cache) return;
    }
    // Drawn 1:1 at the cached size; only past the largest size (or in a stand-in) do glyphs grow.
    const float wanted = size * pixelScale;
    // If size 20 stands in for a wanted 24, glyphs grow by 1.2. A wanted 24.3 with size 24 cached
    // stays at 1.
    const float grow = cache->pixels == pixels && wanted <= kMaxPixels ? 1.0f : wanted / cache->pixels;
    const float toUnits = grow / pixelScale;
    const float invW = 1.0f / atlasWidth_, invH = 1.0f / atlasHeight_;

    int lines = 1;
    for (const char c : text) lines += c == '\n';
    const float lineH = LineHeight(size);
    const float ascentPx = ascent_ * size * pixelScale;
    // Centres the whole block: two lines of 20 in a box 100 high start 30 below its top. Text
    // higher than the box sticks out equally above and below.
    float top = box.y + (box.h - lineH * static_cast<float>(lines)) * 0.5f;

    Utf8Reader reader{text};
    std::uint32_t cp = 0;
    while (true) {
        // One line: measure, then place each glyph on whole pixels from the aligned start.
        const Utf8Reader lineStart = reader;
        float widthPx = 0;
        bool more = false;
        // Stops just past the newline, so the next round starts on the following line. The width
        // must be known before the first glyph can be aligned.
        while (reader.Next(cp)) {
            if (cp == '\n') { more = true; break; }
            if (!Printable(cp)) continue;
            widthPx += GlyphAt(*cache, GlyphIndex(cp)).advance;
        }
        const float width = widthPx * toUnits;
        float x = box.x;
        if (align == TextAlign::Centre) x += (box.w - width) * 0.5f;
        else if (align == TextAlign::Right) x += box.w - width;
        const float penStart = std::round(x * pixelScale);
        const float baseline = std::round(top * pixelScale + ascentPx);
        float pen = 0;
        Utf8Reader walk = lineStart;
        while (walk.Next(cp) && cp != '\n') {
            if (!Printable(cp)) continue;
            const int index = GlyphIndex(cp);
            const Glyph& g = GlyphAt(*cache, index);
            if (g.x1 > g.x0 && g.y1 > g.y0) {
                // The pen keeps its fractions and only its rounded value places a glyph, so
                // rounding errors do not add up along the line.
                const float gx = penStart + std::round(pen) * grow + g.x0 * grow;
                const float gy = baseline + g.y0 * grow;
                const Glyph* src = g.fits ? &g : nullptr;
                if (!src) {
                    // No room left this frame: borrow the nearest size that has the glyph.
                    int best = 1 << 30;
                    for (const auto& other : sizes_) {
                        const Glyph& o = other->glyphs[static_cast<std::size_t>(index)];
                        if (o.cached && o.fits && std::abs(other->pixels - pixels) < best) {
                            best = std::abs(other->pixels - pixels);
                            src = &o;
                        }
                    }
                }
                if (src) {
                    // Size and place come from the wanted glyph and only the texels from the
                    // borrowed one, so the line keeps its shape.
                    const float w = static_cast<float>(g.x1 - g.x0) * grow, h = static_cast<float>(g.y1 - g.y0) * grow;
                    out.push_back({{gx / pixelScale, gy / pixelScale, w / pixelScale, h / pixelScale},
                                   src->ax * invW, src->ay * invH, (src->ax + src->x1 - src->x0) * invW,
                                   (src->ay + src->y1 - src->y0) * invH});
                }
            }
            // Advances even when no picture was found, so the pen covers the same width as the
            // measuring pass.
            pen += g.advance;
        }
        top += lineH;
        if (!more) break;
    }
}

}  // namespace ms::gfx
