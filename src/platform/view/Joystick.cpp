/*
 * Feeds one finger at a time to a gfx::OnScreenJoystick and copies its deflection into
 * `horizontal` and `vertical`. Track does this and then places the optional knob element; Release,
 * which OnDisable also calls, centres everything again.
 */
#include "platform/view/Joystick.h"

#include "platform/core/Bind.h"
#include "platform/ui/RectTransform.h"

namespace ms {

void Joystick::Bind(TypeBuilder<Joystick>& t) {
    t.Field("radius", &Joystick::radius)
     .Field("knobSize", &Joystick::knobSize)
     .Field("knob", &Joystick::knob)
     .Field("horizontalAxis", &Joystick::horizontalAxis)
     .Field("verticalAxis", &Joystick::verticalAxis)
     .Field("baseColor", &Joystick::baseColor)
     .Field("knobColor", &Joystick::knobColor)
     .State("horizontal", &Joystick::horizontal)
     .State("vertical", &Joystick::vertical);
}

void Joystick::OnDisable() { Release(); }

void Joystick::Track(const gfx::Finger* finger, const UiRect& screenArea, float scale) {
    // Radius 80 at scale 1.5 is 120 pixels; anything not above 1 unit counts as 1.
    const float r = (radius > 1.0f ? radius : 1.0f) * scale;
    const gfx::Rect rect{screenArea.x, screenArea.y, screenArea.w, screenArea.h};
    if (r != radiusPixels_) {
        stick_ = gfx::OnScreenJoystick(rect, r);  // a new size drops the hold; that only happens on resize
        radiusPixels_ = r;
    }
    stick_.SetArea(rect);
    // Kept for MoveKnob, which measures the knob from the middle of this area.
    area_ = screenArea;
    if (finger) stick_.Update({*finger});
    else stick_.Update({});
    horizontal = stick_.Horizontal();
    vertical = stick_.Vertical();
    MoveKnob(scale);
}

void Joystick::Release() {
    stick_.Reset();
    horizontal = vertical = 0.0f;
    // Before the first MoveKnob no rest position is known, and the element has not been moved
    // either.
    if (RectTransform* k = knob.Get(); k && knobRestKnown_) k->anchoredPosition = knobRest_;
}

void Joystick::MoveKnob(float scale) {
    RectTransform* k = knob.Get();
    if (!k) return;
    // Read once, before the element is first moved; read later, a deflected position could be
    // taken for the rest.
    if (!knobRestKnown_) {
        knobRest_ = k->anchoredPosition;
        knobRestKnown_ = true;
    }
    if (!stick_.Active()) {
        k->anchoredPosition = knobRest_;
        return;
    }
    // Layout counts y upward, screens downward.
    const gfx::Vec2 c = stick_.KnobCentre();
    const float s = scale > 0 ? scale : 1.0f;
    // At scale 2, a knob 40 pixels right of and 20 below the middle moves the element 20 units
    // right and 10 down from its rest.
    k->anchoredPosition = {knobRest_.x + (c.x - (area_.x + area_.w * 0.5f)) / s,
                           knobRest_.y - (c.y - (area_.y + area_.h * 0.5f)) / s, knobRest_.z};
}

}  // namespace ms
