/*
 * Turns each update's finger list into held, pressed, released and clicked states by following one
 * finger id from touch to lift.
 */
#include "platform/render/TouchButton.h"

namespace ms::gfx {

void TouchButton::Update(const std::vector<Finger>& fingers) {
    pressed_ = released_ = clicked_ = false;
    if (!held_) {
        for (const Finger& f : fingers) {
            if (f.down && rect_.Contains(f.position)) {
                held_ = true;
                pressed_ = true;
                fingerId_ = f.id;
                break;
            }
        }
        if (!held_) return;
    }
    // This also runs in the update of the press, so a finger with both down and up set presses and
    // releases at once.
    const Finger* held = nullptr;
    for (const Finger& f : fingers)
        if (f.id == fingerId_) held = &f;
    if (!held) {  // lost without an up event: release, no click
        held_ = false;
        released_ = true;
        return;
    }
    if (held->up) {
        held_ = false;
        released_ = true;
        clicked_ = rect_.Contains(held->position);
    }
}

}  // namespace ms::gfx
