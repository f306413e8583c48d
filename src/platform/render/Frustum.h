#pragma once

#include "platform/core/Math.h"
#include "platform/render/Mat4.h"

namespace ms::gfx {

// The six clip planes of a view-projection matrix (GL depth range -1..1), for culling bounding
// spheres before they reach the GPU.
class Frustum {
public:
    explicit Frustum(const Mat4& viewProjection);

    // False only when the sphere lies wholly outside one plane; spheres near a corner may pass.
    bool IntersectsSphere(const Vec3& centre, float radius) const;

private:
    struct Plane {
        Vec3 normal;
        float d;
    };
    Plane planes_[6];
};

}  // namespace ms::gfx
