/*
 * Sizes the capsule as if it stood along Y and leaves laying it along X or Z to a separate
 * rotation, both working from one validated axis.
 */
#include "platform/physicscomp/CapsuleCollider.h"

#include <algorithm>

#include "platform/core/Bind.h"

namespace ms {

void CapsuleCollider::Bind(TypeBuilder<CapsuleCollider>& t) {
    t.Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

int CapsuleCollider::Axis() const { return direction >= 0 && direction <= 2 ? direction : 1; }

std::optional<ShapeDesc> CapsuleCollider::MakeShape(const Vec3& scale) const {
    const float s[3] = {scale.x, scale.y, scale.z};
    const int axis = Axis();
    // The other two axes wrap around: with direction 2 they are 0 and 1, so scale (2, 3, 4) gives
    // radius * 3 and height * 4.
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    return CapsuleShape{Vec3{}, radius * across, height * s[axis]};
}

Collider::ShapeKey CapsuleCollider::Key() const {
    return {{radius, height, static_cast<float>(direction), 0.0f}};
}

Quat CapsuleCollider::ShapeRotation() const {
    // The world's capsule stands along Y; turn it onto X or Z.
    switch (Axis()) {
        case 0: return Quat::AngleAxis(-90.0f, Vec3{0, 0, 1});
        case 2: return Quat::AngleAxis(90.0f, Vec3{1, 0, 0});
        default: return Quat::Identity();
    }
}

}  // namespace ms
