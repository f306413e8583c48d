#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/Finger.h"
#include "platform/render/Rect.h"

namespace ms::gfx {

// A virtual stick: a finger that touches down inside `area` takes hold of it; dragging away from
// the touch-down point deflects it, reaching full deflection at `radius` canvas units. Lifting the
// finger re-centres it. Vertical is positive upward (canvas y runs downward).
class OnScreenJoystick {
public:
    OnScreenJoystick(const Rect& area, float radius);

    void Update(const std::vector<Finger>& fingers);
    void Reset();

    float Horizontal() const { return horizontal_; }
    float Vertical() const { return vertical_; }
    bool Active() const { return active_; }
    Vec2 BaseCentre() const { return base_; }
    Vec2 KnobCentre() const;  // where to draw the knob, held within the radius
    const Rect& Area() const { return area_; }
    void SetArea(const Rect& area) { area_ = area; }

private:
    Rect area_;
    float radius_;
    bool active_ = false;
    std::int64_t fingerId_ = 0;
    Vec2 base_;
    float horizontal_ = 0;
    float vertical_ = 0;
};

}  // namespace ms::gfx
