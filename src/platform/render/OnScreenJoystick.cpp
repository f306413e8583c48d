/*
 * Turns a list of fingers into a stick deflection: Update follows one finger by its id until it
 * lifts or vanishes, and Reset then returns the stick to rest in the middle of the area.
 */
#include "platform/render/OnScreenJoystick.h"

#include <cmath>

namespace ms::gfx {

OnScreenJoystick::OnScreenJoystick(const Rect& area, float radius)
    : area_(area), radius_(radius > 1e-3f ? radius : 1.0f), base_(area.Centre()) {}

void OnScreenJoystick::Reset() {
    active_ = false;
    horizontal_ = vertical_ = 0;
    base_ = area_.Centre();
}

void OnScreenJoystick::Update(const std::vector<Finger>& fingers) {
    if (active_) {
        const Finger* held = nullptr;
        for (const Finger& f : fingers)
            if (f.id == fingerId_) held = &f;
        // A finger that vanished without an up event (focus loss) also releases the stick.
        if (!held || held->up) {
            Reset();
        } else {
            float dx = (held->position.x - base_.x) / radius_;
            float dy = (base_.y - held->position.y) / radius_;
            const float len = std::sqrt(dx * dx + dy * dy);
            // Limits the stick to a circle, keeping its direction: with radius 50, a drag of 60
            // right and 80 up gives (1.2, 1.6), length 2, and ends as (0.6, 0.8).
            if (len > 1.0f) {
                dx /= len;
                dy /= len;
            }
            horizontal_ = dx;
            vertical_ = dy;
        }
        // The call that releases the stick does not take a new finger.
        return;
    }
    for (const Finger& f : fingers) {
        if (f.down && !f.up && area_.Contains(f.position)) {
            active_ = true;
            fingerId_ = f.id;
            base_ = f.position;
            horizontal_ = vertical_ = 0;
            return;
        }
    }
}

Vec2 OnScreenJoystick::KnobCentre() const {
    return {base_.x + horizontal_ * radius_, base_.y - vertical_ * radius_};
}

}  // namespace ms::gfx
