/*
 * Estimates how fast an object travels from its change of position between updates, smooths that,
 * and maps it to the pitch and volume of an AudioSource. The speed is followed even while no
 * source is set.
 */
#include "platform/audio/EngineSound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace ms {

void EngineSound::Bind(TypeBuilder<EngineSound>& t) {
    t.Field("source", &EngineSound::source)
     .Field("topSpeed", &EngineSound::topSpeed)
     .Field("idlePitch", &EngineSound::idlePitch)
     .Field("topPitch", &EngineSound::topPitch)
     .Field("idleVolume", &EngineSound::idleVolume)
     .Field("topVolume", &EngineSound::topVolume)
     .Field("response", &EngineSound::response)
     .State("speed", &EngineSound::speed);
}

void EngineSound::OnEnable() {
    // Forgets the old position, so a move made while disabled is not taken for a burst of speed.
    seen_ = false;
    speed = 0.0f;
}

void EngineSound::Update() {
    const Vec3 here = transform().position();
    const float dt = Time::deltaTime();
    if (seen_ && dt > 0.0f) {
        // Height changes (bumps, jumps) do not rev the engine.
        Vec3 moved = here - last_;
        moved.y = 0.0f;
        const float now = moved.Length() / dt;
        // The exponential makes the smoothing independent of frame rate: response 6 at 1/60 s
        // closes about 9.5% of the gap.
        const float follow = 1.0f - std::exp(-std::max(response, 0.0f) * dt);
        // A non-finite value let in here would stay in speed for good.
        if (std::isfinite(now)) speed += (now - speed) * follow;
    }
    last_ = here;
    seen_ = true;
    if (!source) return;
    const float x = topSpeed > 0.0f ? std::clamp(speed / topSpeed, 0.0f, 1.0f) : 0.0f;
    // The note rises quickly off idle and flattens towards the top, as an engine through its gears.
    const float curve = std::sqrt(x);
    // With the defaults, a quarter of topSpeed gives curve 0.5 and pitch 1.35.
    source->pitch = idlePitch + (topPitch - idlePitch) * curve;
    source->volume = idleVolume + (topVolume - idleVolume) * curve;
}

}  // namespace ms
