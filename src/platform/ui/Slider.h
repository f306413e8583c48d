#pragma once

#include <string_view>

#include "platform/core/Component.h"

namespace ms {

class RectTransform;

// A value between minValue and maxValue, shown by the `fillRect` element growing from the left.
//
// `value` always lies within the range, also after minValue or maxValue change (a range given
// backwards counts from the smaller end). As with Image, scene data and test scripts write the
// registered fields raw: the setters keep things in range at once, the creation and late hooks
// bring raw writes back into range and update the fill, and the getters clamp on read.
class Slider : public Component {
    MS_COMPONENT(Slider, Component)
public:
    static void Bind(TypeBuilder<Slider>& t);

    void Awake() override { Validate(); }
    void LateUpdate() override { Validate(); }

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    float value() const;
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetValue(float v);
    void SetWholeNumbers(bool on);
    // Where the value sits in the range, 0..1 (0 for an empty range).
    float normalizedValue() const;
    void SetNormalizedValue(float n);

    // `normalizedValue` is readable and settable by name, for test scripts.
    bool GetDynamic(std::string_view name, Arg& out) const override;
    bool SetDynamic(std::string_view name, const Arg& value) override;

    // Clamps raw-written values and shows the value on the fill.
    void Validate();

    // Shows the fill: a filled Image on it gets the fill amount, anything else has its right anchor
    // moved to the value.
    Ref<RectTransform> fillRect;

private:
    float Clamped(float v) const;
    void UpdateFill() const;

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    float value_ = 0.0f;
    bool wholeNumbers_ = false;
};

}  // namespace ms
