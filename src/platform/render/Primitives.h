#pragma once

#include <cstdint>

#include "platform/render/MeshData.h"

namespace ms::gfx {

enum class PrimitiveShape { Box, Sphere, Cylinder, Capsule, Plane, Wedge, Hemisphere, Torus };
constexpr int kPrimitiveShapeCount = 8;

// A shape with its proportions. `bevel` cuts the edges of a box or wedge (unit-cube units, 0..0.25);
// `topRadius` narrows a cylinder's top (a fraction of its base radius: 0 is a cone); `thickness`
// is a torus tube's diameter as a fraction of the torus's width (0.05..0.9).
struct ShapeParams {
    PrimitiveShape shape = PrimitiveShape::Box;
    float bevel = 0;
    float topRadius = 1;
    float thickness = 0.3f;

    // The plain shape, as the renderer keeps it from the start.
    bool IsPlain() const { return Key() == ShapeParams{shape}.Key(); }
    // Proportions rounded to hundredths, so near-equal parts share one mesh; equal keys, equal meshes.
    // Proportions a shape does not use are left out.
    std::uint64_t Key() const;
    // Round shapes have a coarse version for when they are small on screen.
    bool IsRound() const { return shape != PrimitiveShape::Box && shape != PrimitiveShape::Plane && shape != PrimitiveShape::Wedge; }
};

// Meshes built in code, centred on the origin. Box, sphere, cylinder and wedge fill the unit cube
// (-0.5..0.5); the capsule has diameter 1 and height 2; the plane is 1x1 in XZ facing +Y. The wedge
// is a ramp: full base, full back face at +Z, sloping down toward -Z. The hemisphere has radius 0.5
// and sits on its flat face at y = 0; the torus lies in XZ, 1 across and `thickness` high.
// Round shapes default to a modest tessellation: they mostly make up small model parts, and on a
// software rasteriser every vertex counts twice (shadow and main pass).
class Primitives {
public:
    static MeshData Make(PrimitiveShape shape);
    // Any shape with its proportions; `coarse` gives the low-detail version of a round one.
    static MeshData Make(const ShapeParams& params, bool coarse = false);
    static MeshData Box();
    static MeshData Sphere(int segments = 12, int rings = 8);
    static MeshData Cylinder(int segments = 12);
    static MeshData Capsule(int segments = 12, int rings = 8);
    static MeshData Plane();
    static MeshData Wedge();
    // Edges cut at 45 degrees by `bevel` (clamped to 0..0.25); flat facets, so lighting shows them.
    static MeshData BevelledBox(float bevel);
    static MeshData BevelledWedge(float bevel);
    // Side normals follow the slant; with topRadius 0 it closes in a point.
    static MeshData TaperedCylinder(float topRadius, int segments = 12);
    static MeshData Hemisphere(int segments = 12, int rings = 4);
    static MeshData Torus(float thickness, int segments = 16, int sides = 8);
};

}  // namespace ms::gfx
