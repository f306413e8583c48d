/*
 * Turns an image's raw fields into drawable values: a fill fraction, a fill method, the sprite in
 * effect and the strip a horizontal fill leaves showing. Clamp01 also serves the slider code.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Bind.h"

namespace ms {

// NaN is tested first because std::clamp's comparisons are all false for it and would let it
// through.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

void Image::Bind(TypeBuilder<Image>& t) {
    t.Field("sprite", &Image::sprite)
     .Field("overrideSprite", &Image::overrideSprite)
     .Field("color", &Image::color)
     .Field("fillAmount", &Image::fillAmount_)
     .Field("fillMethod", &Image::fillMethod)
     .Field("fillOrigin", &Image::fillOrigin)
     .Field("fillClockwise", &Image::fillClockwise)
     .Field("raycastTarget", &Image::raycastTarget);
}

float Image::fillAmount() const { return Clamp01(fillAmount_); }

void Image::SetFillAmount(float amount) { fillAmount_ = Clamp01(amount); }

FillMethod Image::fillMethodKind() const {
    switch (fillMethod) {
        case 1: return FillMethod::Horizontal;
        case 2: return FillMethod::Radial360;
        default: return FillMethod::None;
    }
}

const Sprite* Image::ActiveSprite() const { return overrideSprite ? overrideSprite.Get() : sprite.Get(); }

UiRect Image::HorizontalFillRect(const UiRect& full) const {
    if (fillMethodKind() != FillMethod::Horizontal) return full;
    UiRect r = full;
    r.w = full.w * fillAmount();
    // Origin 1 keeps the right edge fixed: x 10, width 200 at 0.25 gives width 50 and x 160.
    if (fillOrigin == 1) r.x = full.Right() - r.w;
    return r;
}

void Image::Validate() { fillAmount_ = Clamp01(fillAmount_); }

}  // namespace ms
