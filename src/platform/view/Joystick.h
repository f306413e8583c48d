#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Finger.h"
#include "platform/render/OnScreenJoystick.h"
#include "platform/ui/UiRect.h"

namespace ms {

class RectTransform;

// An on-screen stick. A finger that touches down in its RectTransform area takes hold of it;
// dragging away from the touch point deflects it, fully at `radius` canvas units, and the
// deflection goes to the input axes `horizontalAxis` / `verticalAxis` (up positive). It draws a
// ring in `baseColor` and a knob in `knobColor`; when `knob` names a child element, that child is
// moved with the deflection instead and draws the knob itself.
class Joystick : public Component {
    MS_COMPONENT(Joystick, Component)
public:
    static void Bind(TypeBuilder<Joystick>& t);

    void OnDisable() override;

    // The held finger, in screen pixels (empty when none holds it), the stick's area on screen and
    // screen pixels per canvas unit.
    void Track(const gfx::Finger* finger, const UiRect& screenArea, float scale);
    void Release();
    bool Held() const { return stick_.Active(); }
    // Where the knob shows, in screen pixels.
    gfx::Vec2 KnobScreenCentre() const { return stick_.KnobCentre(); }

    float radius = 80.0f;
    float knobSize = 70.0f;  // canvas units
    Ref<RectTransform> knob;
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    Color baseColor{1, 1, 1, 0.35f};
    Color knobColor{1, 1, 1, 0.8f};
    float horizontal = 0.0f;
    float vertical = 0.0f;

private:
    void MoveKnob(float scale);

    gfx::OnScreenJoystick stick_{{}, 1.0f};
    float radiusPixels_ = 0.0f;
    UiRect area_;
    Vec3 knobRest_;
    bool knobRestKnown_ = false;
};

}  // namespace ms
