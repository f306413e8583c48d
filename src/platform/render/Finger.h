#pragma once

#include <cstdint>

#include "platform/render/Rect.h"

namespace ms::gfx {

// One touch point in canvas coordinates. A finger that goes down and up inside one frame reports
// both flags, so a quick tap is never lost.
struct Finger {
    std::int64_t id = 0;
    Vec2 position;
    bool down = false;   // touched down this frame
    bool moved = false;  // moved this frame
    bool up = false;     // lifted this frame; it leaves the list at the next frame
};

// The mouse shows up as this finger while its left button is held.
constexpr std::int64_t kMouseFingerId = -1;

}  // namespace ms::gfx
