#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/Finger.h"
#include "platform/render/Rect.h"

namespace ms::gfx {

// Hit-testing for a HUD button: a finger that touches down inside presses it; lifting that finger
// releases it, and counts as a click only when it is still inside.
class TouchButton {
public:
    explicit TouchButton(const Rect& rect = {}) : rect_(rect) {}

    void Update(const std::vector<Finger>& fingers);

    bool Held() const { return held_; }
    bool PressedThisFrame() const { return pressed_; }
    bool ReleasedThisFrame() const { return released_; }
    bool ClickedThisFrame() const { return clicked_; }
    const Rect& Area() const { return rect_; }
    void SetArea(const Rect& rect) { rect_ = rect; }

private:
    Rect rect_;
    bool held_ = false;
    bool pressed_ = false;
    bool released_ = false;
    bool clicked_ = false;
    std::int64_t fingerId_ = 0;
};

}  // namespace ms::gfx
