#pragma once

#include "platform/render/MeshData.h"

namespace ms::gfx {

enum class PrimitiveShape { Box, Sphere, Cylinder, Capsule, Plane, Wedge };

// Meshes built in code, centred on the origin. Box, sphere, cylinder and wedge fill the unit cube
// (-0.5..0.5); the capsule has diameter 1 and height 2; the plane is 1x1 in XZ facing +Y. The wedge
// is a ramp: full base, full back face at +Z, sloping down toward -Z.
// Round shapes default to a modest tessellation: they mostly make up small model parts, and on a
// software rasteriser every vertex counts twice (shadow and main pass).
class Primitives {
public:
    static MeshData Make(PrimitiveShape shape);
    static MeshData Box();
    static MeshData Sphere(int segments = 12, int rings = 8);
    static MeshData Cylinder(int segments = 12);
    static MeshData Capsule(int segments = 12, int rings = 8);
    static MeshData Plane();
    static MeshData Wedge();
};

}  // namespace ms::gfx
