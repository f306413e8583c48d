#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"

namespace ms {

class Collider;
class Rigidbody;
class Transform;

// The nearest hit of a ray: the collider component, the body it rides (null for static ones), and
// where and at which distance the ray met its surface. `normal` faces the ray's origin.
struct ColliderHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0.0f;

    Transform* transform() const;
};

// Queries against the active scene's physics. Without a physics world they find nothing.
// `layerMask` holds one bit per object layer.
class Physics {
public:
    // Every enabled collider overlapping or touching the sphere, in a stable order (the order in
    // which they joined the world).
    static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                                std::uint32_t layerMask = kAllLayers, bool hitTriggers = true);
    // True on a hit within maxDistance; fills `hit` when given.
    static bool Raycast(const Vec3& origin, const Vec3& direction,
                        float maxDistance = std::numeric_limits<float>::infinity(), ColliderHit* hit = nullptr,
                        std::uint32_t layerMask = kAllLayers, bool hitTriggers = true);
    // Sweeps a sphere of `radius` from `origin`: true when it touches something within maxDistance.
    // `hit->distance` is how far the centre got, so a sphere placed there overlaps nothing in its
    // way. With `hitBodies` false only static colliders (those on no Rigidbody or controller) count.
    static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                           float maxDistance = std::numeric_limits<float>::infinity(), ColliderHit* hit = nullptr,
                           std::uint32_t layerMask = kAllLayers, bool hitTriggers = true, bool hitBodies = true);

    static Vec3 Gravity();
    static void SetGravity(const Vec3& gravity);
};

// Registers the physics component types (once; later calls do nothing).
void RegisterPhysicsTypes();

}  // namespace ms
