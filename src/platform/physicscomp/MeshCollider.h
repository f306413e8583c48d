#pragma once

#include <string>

#include "platform/physicscomp/Collider.h"

namespace ms {

// Level geometry from a built-in mesh, scaled by the object's lossy scale:
//   "box" (or "cube", or empty): the unit cube around the object's origin;
//   "plane": a 10 x 10 square in the local XZ plane, seen from both sides.
// A plane is static: on an object under a Rigidbody it stays where it was placed (logged once).
class MeshCollider : public Collider {
    MS_COMPONENT(MeshCollider, Collider)
public:
    static void Bind(TypeBuilder<MeshCollider>& t);

    std::string mesh = "box";

protected:
    std::optional<ShapeDesc> MakeShape(const Vec3& scale) const override;
    ShapeKey Key() const override;
    bool CanRide() const override;

private:
    enum class Kind { Box, Plane, Unknown };
    Kind MeshKind() const;
};

}  // namespace ms
