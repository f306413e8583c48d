#pragma once

#include <string>

#include "platform/core/Component.h"

namespace ms {

namespace gfx {
class ParticleSystem;
}

// A one-off effect: on enable (and on each Play) it shoots `count` particles from its object's
// position into the drawn particle system. `kind` is "explosion", "muzzle", "blood", "sparks" or
// "flames"; an explosion adds a short bright flash at its heart. With no particle system set (no
// window) bursts are counted and dropped.
class ParticleBurst : public Component {
    MS_COMPONENT(ParticleBurst, Component)
public:
    static void Bind(TypeBuilder<ParticleBurst>& t);

    void OnEnable() override { Play(); }
    void Play();

    // The system bursts go into; null drops them. It must outlive its use here.
    static void SetTarget(gfx::ParticleSystem* system);
    static gfx::ParticleSystem* Target();
    static bool KnownKind(const std::string& kind);

    std::string kind = "explosion";
    Color color{1.0f, 0.55f, 0.15f, 1};
    int count = 60;
    float speed = 8.0f;
    float life = 0.8f;
    float size = 0.4f;
    int playCount = 0;  // bursts so far
};

}  // namespace ms
