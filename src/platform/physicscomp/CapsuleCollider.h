#pragma once

#include "platform/physicscomp/Collider.h"

namespace ms {

// A capsule around `center` along local X (direction 0), Y (1) or Z (2); `height` is the full
// height including the caps. The radius scales with the larger of the two other axes.
class CapsuleCollider : public Collider {
    MS_COMPONENT(CapsuleCollider, Collider)
public:
    static void Bind(TypeBuilder<CapsuleCollider>& t);

    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

protected:
    std::optional<ShapeDesc> MakeShape(const Vec3& scale) const override;
    ShapeKey Key() const override;
    Quat ShapeRotation() const override;

private:
    int Axis() const;  // `direction`, or Y when it is out of range
};

}  // namespace ms
