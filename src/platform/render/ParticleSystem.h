#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace ms::gfx {

struct Particle {
    Vec3 position;
    Vec3 velocity;
    Color color;
    float size = 0;     // current size, shrinks with age
    float startSize = 0;
    float life = 0;     // seconds in total
    float age = 0;
};

// A CPU particle system for short effects (explosions, muzzle flashes, blood, sparks, flames):
// bursts shoot particles in random directions; they fall under gravity, slow with drag, fade and
// shrink, and are drawn by the renderer as camera-facing quads.
class ParticleSystem {
public:
    explicit ParticleSystem(std::size_t capacity = 20000, std::uint32_t seed = 0x9E3779B9u);

    // Emits `count` particles from `position` with speeds up to `speed`; each lives `life`
    // seconds. When full, the oldest particles make room. Non-positive counts, lives or sizes emit
    // nothing.
    void Burst(const Vec3& position, const Color& color, int count, float speed, float life, float size);
    void Update(float dt);
    void Clear() { particles_.clear(); }

    void SetGravity(const Vec3& g) { gravity_ = g; }
    // Fraction of velocity lost per second, 0..1.
    void SetDrag(float drag) { drag_ = drag; }

    const std::vector<Particle>& Particles() const { return particles_; }
    std::size_t Count() const { return particles_.size(); }
    std::size_t Capacity() const { return capacity_; }

private:
    float Random01();

    std::size_t capacity_;
    std::uint32_t state_;
    Vec3 gravity_{0, -4.0f, 0};
    float drag_ = 0.8f;
    std::vector<Particle> particles_;
};

}  // namespace ms::gfx
