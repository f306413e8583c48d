#include "platform/view/FacadeImages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace ms {
namespace {

// A fixed hash, not the game's random generator: the picture is the same however far a run has got.
float Hash(int seed, int a, int b) {
    std::uint32_t h = static_cast<std::uint32_t>(seed) * 0x9E3779B1u ^ static_cast<std::uint32_t>(a) * 0x85EBCA77u ^
                      static_cast<std::uint32_t>(b) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000u);
}

Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Scale(const Color& c, float k) {
    return {std::clamp(c.r * k, 0.0f, 1.0f), std::clamp(c.g * k, 0.0f, 1.0f), std::clamp(c.b * k, 0.0f, 1.0f), c.a};
}

// The wall between windows, by pattern: brick courses, concrete panels, or glass spandrels.
Color Wall(const FacadeTexture& f, int x, int y) {
    const int cell = FacadeImages::kCellPixels;
    const float grain = 0.94f + 0.12f * Hash(f.seed, x, y);
    if (f.pattern == "brick") {
        // Courses 4 px high (about 40 cm at a 3.2 m storey: large bricks read at play distance),
        // staggered by half a brick each course.
        const int course = y / 4;
        const int bx = (x + (course % 2) * 4) / 8;
        if (y % 4 == 3 || (x + (course % 2) * 4) % 8 == 7) return Scale(Mix(f.wall, f.frame, 0.45f), 0.95f);
        return Scale(f.wall, grain * (0.9f + 0.18f * Hash(f.seed + 7, bx, course)));
    }
    if (f.pattern == "glass") {
        // Curtain wall: a dark band at each floor slab.
        if (y % cell >= cell - 3) return Scale(f.wall, 0.85f);
        return Scale(f.wall, grain);
    }
    // Concrete: a seam at each floor and every second bay.
    if (y % cell == cell - 1 || x % (2 * cell) == 0) return Scale(f.wall, 0.82f);
    return Scale(f.wall, grain * (0.96f + 0.06f * Hash(f.seed + 3, x / (2 * cell), y / cell)));
}

}  // namespace

bool FacadeImages::WindowLit(const FacadeTexture& facade, int bay, int floor) {
    return Hash(facade.seed, bay, floor + 1000) < facade.litRatio;
}

gfx::TextureMapping FacadeImages::Mapping(const FacadeTexture& facade) {
    if (facade.pattern == "glow") return {0, 0, true};
    if (facade.pattern == "stripes") return {};
    return {facade.bayWidth * kBays, facade.floorHeight * kFloors, true};
}

gfx::Bitmap FacadeImages::Make(const FacadeTexture& f) {
    if (f.pattern == "glow") return gfx::Bitmap(4, 4, {f.wall.r, f.wall.g, f.wall.b, 1});
    const int cell = kCellPixels;
    if (f.pattern == "stripes") {
        gfx::Bitmap bars(kBays * cell, 4);
        const int width = std::clamp(static_cast<int>(std::lround(f.windowWidth * cell)), 1, cell - 1);
        for (int y = 0; y < bars.Height(); ++y)
            for (int x = 0; x < bars.Width(); ++x) {
                const int at = x % cell - (cell - width) / 2;
                Color c = at >= 0 && at < width ? f.frame : f.wall;
                c.a = 1;
                bars.SetPixel(x, y, c);
            }
        return bars;
    }
    gfx::Bitmap image(kBays * cell, kFloors * cell);
    const int winW = std::clamp(static_cast<int>(std::lround(f.windowWidth * cell)), 2, cell - 2);
    const int winH = std::clamp(static_cast<int>(std::lround(f.windowHeight * cell)), 2, cell - 2);
    const int left = (cell - winW) / 2;
    // Windows sit a little above the middle of the storey, over a sill.
    const int top = std::max(1, (cell - winH) / 2 - cell / 10);
    const int rim = f.pattern == "glass" ? 1 : 2;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const int bay = x / cell, floor = y / cell;
            const int cx = x % cell - left, cy = y % cell - top;
            Color c = Wall(f, x, y);
            float glow = 0;
            if (cx >= 0 && cx < winW && cy >= 0 && cy < winH) {
                const bool lit = WindowLit(f, bay, floor);
                const bool edge = cx < rim || cx >= winW - rim || cy < rim || cy >= winH - rim;
                // A cross bar on wide windows and a mullion on curtain walls.
                const bool bar = (winW > 12 && std::abs(cx - winW / 2) < 1) || (f.pattern != "glass" && cy == winH / 3);
                if (edge || bar) {
                    c = f.frame;
                } else {
                    // Sky reflected brighter towards the top; some blinds drawn in lit rooms.
                    const float sheen = 1.15f - 0.35f * static_cast<float>(cy) / static_cast<float>(winH);
                    c = Scale(f.window, sheen * (0.85f + 0.3f * Hash(f.seed + 11, bay, floor)));
                    if (lit) {
                        glow = 0.65f + 0.35f * Hash(f.seed + 5, bay, floor);
                        // Blinds half down in a few of the lit rooms.
                        if (Hash(f.seed + 9, bay, floor) < 0.3f && cy < winH / 2) glow *= 0.5f;
                    }
                }
            } else if (f.pattern != "glass" && cy == winH && cx >= -1 && cx <= winW) {
                c = Scale(f.frame, 0.9f);  // sill
            }
            c.a = glow;
            image.SetPixel(x, y, c);  // top row first: the top of the tile
        }
    }
    return image;
}

}  // namespace ms
