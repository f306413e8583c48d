/*
 * Builds the sphere shape from the radius and the object's scale: radius 0.5 with scale (1, 3, 2)
 * gives 1.5.
 */
#include "platform/physicscomp/SphereCollider.h"

#include <algorithm>

#include "platform/core/Bind.h"

namespace ms {

void SphereCollider::Bind(TypeBuilder<SphereCollider>& t) { t.Field("radius", &SphereCollider::radius); }

std::optional<ShapeDesc> SphereCollider::MakeShape(const Vec3& scale) const {
    return SphereShape{Vec3{}, radius * std::max({scale.x, scale.y, scale.z})};
}

// Holds the radius alone; the unused places are zero.
Collider::ShapeKey SphereCollider::Key() const { return {{radius, 0.0f, 0.0f, 0.0f}}; }

}  // namespace ms
