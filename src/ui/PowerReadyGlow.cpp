/*
 * Drives an Image's alpha from a button's state: clear while it is not interactable, a cosine
 * pulse otherwise. The phase is kept between frames and reset while the button is off.
 */
#include "ui/PowerReadyGlow.h"

#include <cmath>

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace ms {

void PowerReadyGlow::Bind(TypeBuilder<PowerReadyGlow>& t) {
    t.Field("button", &PowerReadyGlow::button)
     .Field("low", &PowerReadyGlow::low)
     .Field("high", &PowerReadyGlow::high)
     .Field("pulsesPerSecond", &PowerReadyGlow::pulsesPerSecond);
}

void PowerReadyGlow::Update() {
    Image* image = gameObject().GetComponent<Image>();
    if (!image || !button) return;
    if (!button->interactable) {
        image->color.a = 0.0f;
        phase_ = 0.0f;  // each time the power comes back, the glow starts bright
        return;
    }
    // Wrapping at 1 keeps the phase small, so a long wait loses no float precision.
    phase_ = std::fmod(phase_ + Time::unscaledDeltaTime() * pulsesPerSecond, 1.0f);
    // Phase 0 gives 1, the `high` alpha; phase 0.5 gives 0, the `low` one.
    const float wave = 0.5f + 0.5f * std::cos(phase_ * 6.2831853f);
    image->color.a = low + (high - low) * wave;
}

}  // namespace ms
