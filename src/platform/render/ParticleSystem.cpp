/*
 * Simulates short-lived particles on the CPU. Burst draws directions, speeds, sizes and lifetimes
 * from the seeded generator and appends the particles to one vector; Update ages, moves, resizes
 * and finally removes them. Each draw advances the shared state_, so a replay needs the same seed
 * and the same sequence of bursts.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace ms::gfx {

// Xorshift never leaves zero, so a zero seed is replaced by 1.
ParticleSystem::ParticleSystem(std::size_t capacity, std::uint32_t seed)
    : capacity_(capacity), state_(seed ? seed : 1) {
    particles_.reserve(std::min<std::size_t>(capacity_, 4096));
}

float ParticleSystem::Random01() {
    // xorshift32: cheap, and deterministic so effects replay the same way.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return (state_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::SetDensity(float density) {
    density_ = std::isfinite(density) ? std::clamp(density, 0.0f, 1.0f) : 1.0f;
}

int ParticleSystem::Burst(const Vec3& position, const Color& color, int count, float speed, float life,
                          float size, const BurstLook& look) {
    if (count <= 0 || !(life > 0) || !(size > 0) || capacity_ == 0) return 0;
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) return 0;
    speed = std::isfinite(speed) ? std::max(speed, 0.0f) : 0.0f;
    // Random01 is below 1, so a full density keeps the count exactly.
    const auto wanted = static_cast<std::size_t>(std::floor(static_cast<float>(count) * density_ + Random01()));
    // A count of 10 at density 0.25 makes wanted floor(2.5 + random), so 2 or 3 with equal chance.
    // The cap also keeps the erase below within the vector.
    const std::size_t n = std::min(wanted, capacity_);
    if (n == 0) return 0;
    if (particles_.size() + n > capacity_) {
        // Oldest first out: they are nearest the end of their life.
        std::sort(particles_.begin(), particles_.end(),
                  [](const Particle& a, const Particle& b) { return a.age / a.life > b.age / b.life; });
        // With capacity 100, 95 alive and n = 10, the first 5 go.
        particles_.erase(particles_.begin(),
                         particles_.begin() + static_cast<std::ptrdiff_t>(particles_.size() + n - capacity_));
    }
    const bool liftOk = std::isfinite(look.lift.x) && std::isfinite(look.lift.y) && std::isfinite(look.lift.z);
    const Vec3 lift = liftOk ? look.lift : Vec3::Zero();
    const Color end = look.endColor.a < 0 ? color : look.endColor;
    const float endScale = std::isfinite(look.endScale) ? std::max(look.endScale, 0.0f) : 0.5f;
    const float gravityScale = std::isfinite(look.gravityScale) ? look.gravityScale : 1.0f;
    const float drag = look.drag >= 0 && look.drag <= 1 ? look.drag : drag_;
    // Turns the share lost per second into a decay rate: a drag of 0.8 gives -ln(0.2) = 1.61. The
    // floor of 1e-3 avoids the logarithm of 0 at a drag of 1.
    const float dragRate = -std::log(std::max(1.0f - drag, 1e-3f));
    for (std::size_t i = 0; i < n; ++i) {
        // Uniform direction on the sphere, speed spread so the burst has a soft edge.
        const float z = Random01() * 2.0f - 1.0f;
        // With the height z drawn evenly from -1..1, an even angle is enough to avoid crowding at
        // the poles.
        const float a = Random01() * 2.0f * kPi;
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const Vec3 dir{r * std::cos(a), z, r * std::sin(a)};
        Particle p;
        p.position = position;
        p.velocity = dir * (speed * (0.3f + 0.7f * Random01())) + lift;
        p.color = color;
        p.endColor = end;
        p.startSize = p.size = size * (0.6f + 0.4f * Random01());
        p.endScale = endScale;
        p.gravityScale = gravityScale;
        p.dragRate = dragRate;
        p.life = life * (0.6f + 0.4f * Random01());
        particles_.push_back(p);
    }
    return static_cast<int>(n);
}

void ParticleSystem::Update(float dt) {
    if (!(dt > 0)) return;
    for (Particle& p : particles_) {
        p.age += dt;
        // First order in dt: exact enough for a frame, and no pow per particle.
        const float keep = std::max(0.0f, 1.0f - p.dragRate * dt);
        // The floor in keep stops a long step from reversing the velocity: a rate of 1.61 over dt
        // = 1 would give -0.61.
        p.velocity = (p.velocity + gravity_ * (p.gravityScale * dt)) * keep;
        p.position += p.velocity * dt;
        const float t = std::min(p.age / p.life, 1.0f);
        p.size = p.startSize * (1.0f + (p.endScale - 1.0f) * t);
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

}  // namespace ms::gfx
