#pragma once

#include "platform/physicscomp/Collider.h"

namespace ms {

// A box of `size` (full extents) around `center`.
class BoxCollider : public Collider {
    MS_COMPONENT(BoxCollider, Collider)
public:
    static void Bind(TypeBuilder<BoxCollider>& t);

    Vec3 size = Vec3::One();

protected:
    std::optional<ShapeDesc> MakeShape(const Vec3& scale) const override;
    ShapeKey Key() const override;
};

}  // namespace ms
