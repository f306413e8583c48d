#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace ms::gfx {

struct Vertex {
    Vec3 position;
    Vec3 normal;
    float u = 0, v = 0;
};

// Triangles as vertex-index triples. Seen from outside, a triangle (a, b, c) satisfies
// Cross(b - a, c - a) pointing along its outward normal.
struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;

    std::size_t TriangleCount() const { return indices.size() / 3; }
};

}  // namespace ms::gfx
