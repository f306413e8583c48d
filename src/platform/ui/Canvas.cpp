#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Bind.h"

namespace ms {
namespace {
float AtLeastOne(float v) { return std::isfinite(v) && v >= 1.0f ? v : 1.0f; }
}  // namespace

void Canvas::Bind(TypeBuilder<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution)
     .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
     .Field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::ScaleFactor(float screenWidth, float screenHeight) const {
    const float w = AtLeastOne(screenWidth), h = AtLeastOne(screenHeight);
    const float refW = AtLeastOne(referenceResolution.x), refH = AtLeastOne(referenceResolution.y);
    const float match = std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 1.0f;
    // Blending in log space keeps the factor symmetric: a screen twice as wide and half as tall as
    // the reference gives 1 at a match of 0.5.
    const float logW = std::log2(w / refW), logH = std::log2(h / refH);
    return std::exp2(logW + (logH - logW) * match);
}

UiRect Canvas::CanvasRect(float screenWidth, float screenHeight) const {
    const float s = ScaleFactor(screenWidth, screenHeight);
    return {0, 0, AtLeastOne(screenWidth) / s, AtLeastOne(screenHeight) / s};
}

}  // namespace ms
