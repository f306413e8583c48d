#pragma once

#include <optional>

#include "platform/core/Component.h"
#include "platform/ui/UiRect.h"

namespace ms {

class GameObject;

// Where a HUD element sits inside its parent's rectangle. Layout values use x and y only and count
// y upward: anchors 0..1 pick points of the parent (anchorMin (0,0) is its bottom-left corner),
// `anchoredPosition` moves the pivot away from the anchor reference point, and `sizeDelta` is the
// size beyond the anchors' span (the plain size when both anchors coincide). A corner anchor keeps an
// element at a fixed distance from that corner; anchors spread over 0..1 stretch it with the parent.
class RectTransform : public Component {
    MS_COMPONENT(RectTransform, Component)
public:
    static void Bind(TypeBuilder<RectTransform>& t);

    // This element's rectangle, given its parent's (both top-left origin, y down).
    UiRect ComputeRect(const UiRect& parentRect) const;

    // The rectangle of any object under a Canvas, by walking up to the nearest Canvas: in canvas
    // units, and in screen pixels. Objects on the way without a RectTransform take their parent's
    // rectangle. Nothing when there is no Canvas above (or at) the object.
    static std::optional<UiRect> CanvasRectOf(const GameObject& object, float screenWidth, float screenHeight);
    static std::optional<UiRect> ScreenRectOf(const GameObject& object, float screenWidth, float screenHeight);

    Vec3 anchorMin{0.5f, 0.5f, 0};
    Vec3 anchorMax{0.5f, 0.5f, 0};
    Vec3 pivot{0.5f, 0.5f, 0};
    Vec3 anchoredPosition;
    Vec3 sizeDelta{100, 100, 0};
};

}  // namespace ms
