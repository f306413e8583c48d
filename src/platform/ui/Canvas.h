#pragma once

#include "platform/core/Component.h"
#include "platform/ui/UiRect.h"

namespace ms {

// The root of a HUD: everything below it is laid out for `referenceResolution` (x, y) and scaled to
// the real screen. `matchWidthOrHeight` blends between keeping the reference width (0) and keeping
// the reference height (1); the other axis then grows or shrinks with the screen's shape, which is
// what lets one layout serve phones from 16:9 to 20:9.
class Canvas : public Component {
    MS_COMPONENT(Canvas, Component)
public:
    static void Bind(TypeBuilder<Canvas>& t);

    // Screen pixels per canvas unit. Degenerate sizes (zero, negative, non-finite) count as one pixel
    // and a degenerate reference as 1x1, so the factor is always finite and positive.
    float ScaleFactor(float screenWidth, float screenHeight) const;
    // The whole screen in canvas units.
    UiRect CanvasRect(float screenWidth, float screenHeight) const;

    Vec3 referenceResolution{1280, 720, 0};
    float matchWidthOrHeight = 1.0f;
    int sortingOrder = 0;
};

}  // namespace ms
