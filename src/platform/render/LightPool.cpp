/*
 * Keeps a bounded set of short-lived point lights and picks the ones that matter most from a
 * viewpoint. Add() fills the pool, Update() ages lights and drops the expired, and Select() copies
 * out up to kDrawn of them. The live lights are the first count_ entries of lights_.
 */
#include "platform/render/LightPool.h"

#include <algorithm>
#include <cmath>

namespace ms::gfx {

namespace {
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Full brightness while the eye is inside the radius, then falling off: with radius 10 and the eye
// 20 away, 100 / (100 + 100) halves it.
float Weight(const PointLight& l, const Vec3& eye) {
    const float beyond = std::max(Distance(l.position, eye) - l.radius, 0.0f);
    return l.Brightness() * l.radius * l.radius / (l.radius * l.radius + beyond * beyond);
}
}  // namespace

void LightPool::Add(const PointLight& light) {
    // Written as !(x > 0) so that NaN is rejected too.
    if (!(light.radius > 0) || !(light.intensity > 0) || !(light.life > 0) || !Finite(light.position)) return;
    if (!std::isfinite(light.radius) || !std::isfinite(light.intensity) || !std::isfinite(light.life)) return;
    PointLight l = light;
    l.age = 0;
    if (count_ < kCapacity) {
        lights_[count_++] = l;
        return;
    }
    auto dimmest = std::min_element(lights_.begin(), lights_.end(), [](const PointLight& a, const PointLight& b) {
        return a.Brightness() < b.Brightness();
    });
    if (dimmest->Brightness() < l.Brightness()) *dimmest = l;
}

void LightPool::Update(float dt) {
    if (!(dt > 0)) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        PointLight l = lights_[i];
        l.age += dt;
        // Compacts in place; kept never passes i, so no unread light is overwritten.
        if (l.age < l.life) lights_[kept++] = l;
    }
    count_ = kept;
}

std::size_t LightPool::Select(const Vec3& eye, std::array<PointLight, kDrawn>& out) const {
    std::array<float, kDrawn> weights{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        const float w = Weight(lights_[i], eye);
        if (n < kDrawn) {
            out[n] = lights_[i];
            weights[n++] = w;
            continue;
        }
        // Reached only once all the weights are filled in, so the zeros they start with never
        // count as the weakest.
        const auto weakest = static_cast<std::size_t>(std::min_element(weights.begin(), weights.end()) - weights.begin());
        if (weights[weakest] < w) {
            out[weakest] = lights_[i];
            weights[weakest] = w;
        }
    }
    return n;
}

}  // namespace ms::gfx
