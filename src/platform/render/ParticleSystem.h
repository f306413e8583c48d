#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace ms::gfx {

struct Particle {
    Vec3 position;
    Vec3 velocity;
    Color color;     // at birth
    Color endColor;  // at the end of its life; the alpha also fades to nothing
    float size = 0;     // current size
    float startSize = 0;
    float endScale = 0.5f;     // size at the end of life, as a share of the start size
    float gravityScale = 1.0f;  // negative rises (hot smoke)
    float dragRate = 1.6f;      // velocity lost per second, as a rate (-ln of the share kept)
    float life = 0;     // seconds in total
    float age = 0;
};

// How the particles of one burst move and change beyond their start: one layer of an effect
// (a fireball that grows and darkens, smoke that rises and spreads, debris that falls).
struct BurstLook {
    Color endColor{0, 0, 0, -1};  // alpha below 0: the start colour throughout
    float endScale = 0.5f;
    float gravityScale = 1.0f;
    float drag = -1.0f;  // below 0: the system's drag
    Vec3 lift;           // added to every particle's start velocity
};

// A CPU particle system for short effects (explosions, muzzle flashes, blood, sparks, flames):
// bursts shoot particles in random directions; they fall under gravity, slow with drag, fade and
// shrink, and are drawn by the renderer as camera-facing quads.
class ParticleSystem {
public:
    explicit ParticleSystem(std::size_t capacity = 20000, std::uint32_t seed = 0x9E3779B9u);

    // Emits `count` particles (times the density) from `position` with speeds up to `speed`; each
    // lives `life` seconds. When full, the oldest particles make room. Non-positive counts, lives
    // or sizes emit nothing. Returns the number emitted.
    int Burst(const Vec3& position, const Color& color, int count, float speed, float life, float size,
              const BurstLook& look = {});
    void Update(float dt);
    void Clear() { particles_.clear(); }

    void SetGravity(const Vec3& g) { gravity_ = g; }
    // Fraction of velocity lost per second, 0..1.
    void SetDrag(float drag) { drag_ = drag; }
    // Share of each burst's particles actually spawned, 0..1 (the quality preset's effects density).
    // A share of a particle is spawned or not by the seeded generator, so the mean holds and replays
    // stay the same.
    void SetDensity(float density);
    float Density() const { return density_; }

    const std::vector<Particle>& Particles() const { return particles_; }
    std::size_t Count() const { return particles_.size(); }
    std::size_t Capacity() const { return capacity_; }

private:
    float Random01();

    std::size_t capacity_;
    std::uint32_t state_;
    Vec3 gravity_{0, -4.0f, 0};
    float drag_ = 0.8f;
    float density_ = 1.0f;
    std::vector<Particle> particles_;
};

}  // namespace ms::gfx
