#pragma once

namespace ms {

// A rectangle of the HUD, in canvas units or pixels: origin at the top-left, y grows downward, as
// screens and touch coordinates count. (Layout values on RectTransform count y upward; only this
// result is flipped.)
struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;

    constexpr float Right() const { return x + w; }
    constexpr float Bottom() const { return y + h; }
    constexpr bool Contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
    constexpr UiRect Scaled(float s) const { return {x * s, y * s, w * s, h * s}; }
    constexpr bool operator==(const UiRect& o) const = default;
};

}  // namespace ms
