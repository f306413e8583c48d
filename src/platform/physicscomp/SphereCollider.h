#pragma once

#include "platform/physicscomp/Collider.h"

namespace ms {

// A sphere around `center`; a non-uniform scale uses its largest axis.
class SphereCollider : public Collider {
    MS_COMPONENT(SphereCollider, Collider)
public:
    static void Bind(TypeBuilder<SphereCollider>& t);

    float radius = 0.5f;

protected:
    std::optional<ShapeDesc> MakeShape(const Vec3& scale) const override;
    ShapeKey Key() const override;
};

}  // namespace ms
