/*
 * Keeps a slider's value inside its range and mirrors it onto the fill element. The setters and
 * Validate store a value passed through Clamped and then call UpdateFill, while the getters clamp
 * again without storing. The normalized forms, also reachable by name, convert between 0..1 and
 * the range and go through the same path.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Bind.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace ms {
namespace {
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

void Slider::Bind(TypeBuilder<Slider>& t) {
    t.Field("minValue", &Slider::minValue_)
     .Field("maxValue", &Slider::maxValue_)
     .Field("value", &Slider::value_)
     .Field("wholeNumbers", &Slider::wholeNumbers_)
     .Field("fillRect", &Slider::fillRect)
     .Method("SetValue", &Slider::SetValue);
}

float Slider::Clamped(float v) const {
    // Sorting the ends lets a backwards range work and meets std::clamp's need for lo not above
    // hi.
    const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    v = std::clamp(Finite(v, lo), lo, hi);
    // The range wins over rounding when it holds no whole number.
    if (wholeNumbers_) v = std::clamp(std::round(v), lo, hi);
    // With whole numbers on and a range of 0.2..0.8, 0.6 rounds to 1 and comes back as 0.8.
    return v;
}

float Slider::value() const { return Clamped(value_); }

void Slider::SetMinValue(float v) {
    minValue_ = Finite(v, 0.0f);
    // Narrowing the range overwrites the stored value, so widening it again does not bring the old
    // one back.
    Validate();
}

void Slider::SetMaxValue(float v) {
    maxValue_ = Finite(v, 1.0f);
    Validate();
}

void Slider::SetValue(float v) {
    value_ = Clamped(v);
    UpdateFill();
}

void Slider::SetWholeNumbers(bool on) {
    wholeNumbers_ = on;
    Validate();
}

float Slider::normalizedValue() const {
    const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    // An empty range would otherwise divide by zero.
    if (hi - lo <= 0.0f) return 0.0f;
    return Clamp01((value() - lo) / (hi - lo));
}

void Slider::SetNormalizedValue(float n) {
    const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    SetValue(lo + (hi - lo) * Clamp01(n));
}

bool Slider::GetDynamic(std::string_view name, Arg& out) const {
    if (name != "normalizedValue") return false;
    out = normalizedValue();
    return true;
}

bool Slider::SetDynamic(std::string_view name, const Arg& value) {
    Arg f;
    if (name != "normalizedValue" || !ConvertArg(value, ArgKind::Float, f)) return false;
    SetNormalizedValue(std::get<float>(f));
    return true;
}

void Slider::Validate() {
    minValue_ = Finite(minValue_, 0.0f);
    maxValue_ = Finite(maxValue_, 1.0f);
    // The ends are repaired first because Clamped measures against them.
    value_ = Clamped(value_);
    UpdateFill();
}

void Slider::UpdateFill() const {
    RectTransform* fill = fillRect.Get();
    if (!fill) return;
    const float n = normalizedValue();
    Image* image = fill->GetComponent<Image>();
    if (image && image->fillMethodKind() != FillMethod::None) {
        image->SetFillAmount(n);
    } else {
        // Only the horizontal anchors move, so the fill's sizeDelta still adds to its width.
        fill->anchorMin.x = 0.0f;
        fill->anchorMax.x = n;
    }
}

}  // namespace ms
