#pragma once

#include <array>
#include <cstddef>

#include "platform/core/Math.h"

namespace ms::gfx {

// A short-lived point light: a muzzle flash or an explosion lighting what stands near it.
struct PointLight {
    Vec3 position;
    Color color{1, 0.7f, 0.3f, 1};
    float radius = 6.0f;     // no light past this distance
    float intensity = 1.0f;  // at the start; fades to nothing over the life
    float life = 0.2f;       // seconds
    float age = 0;

    float Brightness() const { return intensity * (1.0f - age / life); }
};

// A fixed pool of point lights (no allocation): effects add lights, each frame ages them, and
// the renderer takes the few that matter most to the camera. When full, the dimmest makes room.
class LightPool {
public:
    static constexpr std::size_t kCapacity = 32;
    static constexpr std::size_t kDrawn = 8;  // the mesh shader's point-light slots

    // Ignores lights with a non-positive radius, intensity or life, or that are not finite.
    void Add(const PointLight& light);
    void Update(float dt);
    void Clear() { count_ = 0; }

    // The up-to-kDrawn lights that light the most near `eye`: brightness over the distance past
    // the light's reach, so a bright blast nearby wins over a flash far off. Returns how many.
    std::size_t Select(const Vec3& eye, std::array<PointLight, kDrawn>& out) const;

    std::size_t Count() const { return count_; }
    const PointLight& At(std::size_t i) const { return lights_[i]; }

private:
    std::array<PointLight, kCapacity> lights_{};
    std::size_t count_ = 0;
};

}  // namespace ms::gfx
