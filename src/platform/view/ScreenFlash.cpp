/*
 * Keeps one fading tint in file-wide state: Start sets it, Update counts the seconds down, and the
 * alpha is worked out from what is left.
 */
#include "platform/view/ScreenFlash.h"

#include <algorithm>
#include <cmath>

namespace ms {
namespace {
Color tint{1, 0, 0, 0};
float alpha = 0;  // at the start of the fade
float fade = 0.4f;
float left = 0;   // seconds of fade left
float NowAlpha() { return left > 0 ? alpha * left / fade : 0.0f; }
}  // namespace

void ScreenFlash::Start(const Color& color, float strength, float fadeSeconds) {
    if (!std::isfinite(strength) || !(fadeSeconds > 0) || !std::isfinite(fadeSeconds)) return;
    const float a = std::clamp(color.a * std::clamp(strength, 0.0f, 1.0f), 0.0f, 1.0f);
    // A flash of alpha 0.8 halfway through its fade stands at 0.4, so a new one of 0.3 is dropped.
    if (a <= NowAlpha()) return;
    tint = color;
    alpha = a;
    fade = fadeSeconds;
    left = fadeSeconds;
}

void ScreenFlash::Update(float dt) {
    if (dt > 0) left = std::max(left - dt, 0.0f);
}

void ScreenFlash::Reset() { left = 0; }

Color ScreenFlash::Current() { return {tint.r, tint.g, tint.b, NowAlpha()}; }

}  // namespace ms
