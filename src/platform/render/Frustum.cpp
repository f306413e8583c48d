#include "platform/render/Frustum.h"

#include <array>

namespace ms::gfx {

Frustum::Frustum(const Mat4& m) {
    // Each plane is the last row plus or minus one of the others (clip: -w <= x, y, z <= w).
    auto row = [&](int r) { return std::array<float, 4>{m.At(r, 0), m.At(r, 1), m.At(r, 2), m.At(r, 3)}; };
    const auto w = row(3);
    int k = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const auto a = row(axis);
        for (const float sign : {1.0f, -1.0f}) {
            Vec3 n{w[0] + sign * a[0], w[1] + sign * a[1], w[2] + sign * a[2]};
            float d = w[3] + sign * a[3];
            const float len = n.Length();
            if (len > 1e-12f) {
                n = n / len;
                d /= len;
            }
            planes_[k++] = {n, d};
        }
    }
}

bool Frustum::IntersectsSphere(const Vec3& centre, float radius) const {
    for (const Plane& p : planes_)
        if (Dot(p.normal, centre) + p.d < -radius) return false;
    return true;
}

}  // namespace ms::gfx
