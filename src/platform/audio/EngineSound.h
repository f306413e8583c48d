#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace ms {

class AudioSource;

// A motor's note: drives a looping source's pitch and volume from how fast its object moves, from
// the idle values at rest up to the top values at `topSpeed` and beyond.
class EngineSound : public Component {
    MS_COMPONENT(EngineSound, Component)
public:
    static void Bind(TypeBuilder<EngineSound>& t);

    void OnEnable() override;
    void Update() override;

    Ref<AudioSource> source;
    float topSpeed = 20.0f;  // units a second
    float idlePitch = 0.8f, topPitch = 1.9f;
    float idleVolume = 0.35f, topVolume = 0.8f;
    float response = 6.0f;  // how fast the note follows the speed (1/s)
    float speed = 0.0f;     // the followed speed, units a second

private:
    Vec3 last_{};
    bool seen_ = false;
};

}  // namespace ms
