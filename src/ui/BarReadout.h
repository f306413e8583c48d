#pragma once

#include <array>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

class Slider;

// The number on a HUD bar, written into the Text on the same object from `slider`'s value:
// "clock" shows the value as seconds left in m:ss, "ofMax" as value against the bar's maximum
// ("120 / 200"), anything else as a whole number. The text is rewritten only when what it shows
// changes.
class BarReadout : public Component {
    MS_COMPONENT(BarReadout, Component)
public:
    static void Bind(TypeBuilder<BarReadout>& t);

    void LateUpdate() override;

    // Seconds left as m:ss, counted up to the next whole second so "0:00" shows only at the end;
    // never negative.
    static std::string Clock(float seconds);
    static std::string OfMax(float value, float maximum);

    Ref<Slider> slider;
    std::string format = "number";

private:
    long long shownValue_ = -1;
    long long shownMax_ = -1;
};

}  // namespace ms
