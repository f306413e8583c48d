#pragma once

#include <string>

#include "platform/core/Component.h"

namespace ms {

namespace gfx {
class LightPool;
class ParticleSystem;
}

// A one-off effect: on enable (and on each Play) it shoots `count` particles from its object's
// position into the drawn particle system. `kind` is "explosion", "muzzle", "blood", "sparks",
// "flames" or "smoke". An explosion is layered from the same numbers: a white flash, a fireball
// that swells and darkens, smoke that rises and spreads for about three times `life`, and debris
// (in `color`) that falls; `size` sets its scale, so one kind serves a bullet's hit and a tank's
// end. Smoke is soft grey puffs that rise and grow. A `lightRadius` above 0 also lights the
// surroundings for `lightLife` seconds. With no particle system set (no window) bursts are counted
// and dropped.
class ParticleBurst : public Component {
    MS_COMPONENT(ParticleBurst, Component)
public:
    static void Bind(TypeBuilder<ParticleBurst>& t);

    void OnEnable() override { Play(); }
    void Play();

    // The system bursts go into; null drops them. It must outlive its use here.
    static void SetTarget(gfx::ParticleSystem* system);
    static gfx::ParticleSystem* Target();
    // Where the bursts' lights go; null drops them.
    static void SetLightTarget(gfx::LightPool* lights);
    static gfx::LightPool* LightTarget();
    static bool KnownKind(const std::string& kind);

    std::string kind = "explosion";
    Color color{1.0f, 0.55f, 0.15f, 1};
    int count = 60;
    float speed = 8.0f;
    float life = 0.8f;
    float size = 0.4f;
    Color lightColor{1.0f, 0.6f, 0.25f, 1};
    float lightRadius = 0.0f;  // metres; 0 = no light
    float lightIntensity = 2.0f;
    float lightLife = 0.15f;
    int playCount = 0;  // bursts so far
};

}  // namespace ms
