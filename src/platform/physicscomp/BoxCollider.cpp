/*
 * Scales the full extents into an origin-centred box, while the key holds the unscaled size,
 * without scale or centre.
 */
#include "platform/physicscomp/BoxCollider.h"

#include "platform/core/Bind.h"

namespace ms {

void BoxCollider::Bind(TypeBuilder<BoxCollider>& t) { t.Field("size", &BoxCollider::size); }

std::optional<ShapeDesc> BoxCollider::MakeShape(const Vec3& scale) const {
    return BoxShape{Vec3{}, Scale(size, scale)};
}

Collider::ShapeKey BoxCollider::Key() const { return {{size.x, size.y, size.z, 0.0f}}; }

}  // namespace ms
