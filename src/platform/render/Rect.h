#pragma once

namespace ms::gfx {

struct Vec2 {
    float x = 0, y = 0;
    constexpr bool operator==(const Vec2& o) const = default;
};

// An axis-aligned rectangle in canvas units: origin at the top-left, y grows downward.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;

    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    constexpr Vec2 Centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
    constexpr bool operator==(const Rect& o) const = default;
};

}  // namespace ms::gfx
