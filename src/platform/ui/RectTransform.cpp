/*
 * Works out where a HUD element lies by applying anchors, pivot, offset and size to its parent's
 * rectangle, one level at a time. Both public lookups share Layout, which climbs from the object
 * to its Canvas, then computes rectangles back down. Nothing is cached, so each call sees the
 * current fields and screen size.
 */
#include "platform/ui/RectTransform.h"

#include <vector>

#include "platform/core/Bind.h"
#include "platform/ui/Canvas.h"

namespace ms {

void RectTransform::Bind(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
     .Field("anchorMax", &RectTransform::anchorMax)
     .Field("pivot", &RectTransform::pivot)
     .Field("anchoredPosition", &RectTransform::anchoredPosition)
     .Field("sizeDelta", &RectTransform::sizeDelta);
}

UiRect RectTransform::ComputeRect(const UiRect& parent) const {
    // Work y-up from the parent's bottom edge, then flip once at the end.
    const float parentBottom = parent.y + parent.h;
    const float minX = parent.x + parent.w * anchorMin.x, maxX = parent.x + parent.w * anchorMax.x;
    const float minY = parent.h * anchorMin.y, maxY = parent.h * anchorMax.y;  // up from the bottom
    const float w = (maxX - minX) + sizeDelta.x;
    const float h = (maxY - minY) + sizeDelta.y;
    // The anchor reference point is picked inside the anchors' span by the pivot, so with
    // coinciding anchors the pivot drops out of this term.
    const float pivotX = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
    const float pivotY = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
    const float left = pivotX - w * pivot.x;
    const float bottomUp = pivotY - h * pivot.y;
    // For a 1280x720 parent at 0,0 with both anchors and pivot at (1,0), offset (-20,30) and size
    // (100,50), left is 1160 and y is 720 - (30 + 50) = 640.
    return {left, parentBottom - (bottomUp + h), w, h};
}

namespace {
// The nearest Canvas at or above the object, and the objects on the way there (nearest first).
const Canvas* FindCanvas(const GameObject& object, std::vector<const GameObject*>& chain) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        // Returning before the push keeps the Canvas's own object out of the chain, so a
        // RectTransform on it has no effect.
        if (const Canvas* canvas = t->gameObject().GetComponent<Canvas>()) return canvas;
        chain.push_back(&t->gameObject());
    }
    return nullptr;
}

std::optional<UiRect> Layout(const GameObject& object, float screenWidth, float screenHeight, bool pixels) {
    std::vector<const GameObject*> chain;
    const Canvas* canvas = FindCanvas(object, chain);
    if (!canvas) return std::nullopt;
    UiRect rect = canvas->CanvasRect(screenWidth, screenHeight);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (const RectTransform* rt = (*it)->GetComponent<RectTransform>()) rect = rt->ComputeRect(rect);
    }
    // Scaling waits until the end because offsets and sizes are in canvas units.
    return pixels ? rect.Scaled(canvas->ScaleFactor(screenWidth, screenHeight)) : rect;
}
}  // namespace

std::optional<UiRect> RectTransform::CanvasRectOf(const GameObject& object, float screenWidth, float screenHeight) {
    return Layout(object, screenWidth, screenHeight, false);
}

std::optional<UiRect> RectTransform::ScreenRectOf(const GameObject& object, float screenWidth, float screenHeight) {
    return Layout(object, screenWidth, screenHeight, true);
}

}  // namespace ms
