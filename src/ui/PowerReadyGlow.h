#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

class Button;

// A ring around a power button that pulses while the power is ready (its `button` interactable and
// shown) and is clear while the power refills, so a full gauge reads at a glance. It drives the
// alpha of the Image on its own object between `low` and `high`, `pulsesPerSecond` times a second of
// real time, so it still pulses while the game is paused.
class PowerReadyGlow : public Component {
    MS_COMPONENT(PowerReadyGlow, Component)
public:
    static void Bind(TypeBuilder<PowerReadyGlow>& t);

    void Update() override;

    Ref<Button> button;
    float low = 0.25f;
    float high = 0.9f;
    float pulsesPerSecond = 1.2f;

private:
    float phase_ = 0.0f;
};

}  // namespace ms
