/*
 * Appends triangles, flat grids and boxes to shared vertex and index arrays. AddTriangle indexes
 * the values AddVertex returns, while AddGround and AddBox note VertexCount before adding and
 * offset their indices from it. Calls only append, so earlier indices stay valid, and separate
 * shapes share no vertices.
 */
#include "platform/navigation/NavGeometry.h"

#include <algorithm>
#include <cmath>

namespace ms {

int NavGeometry::AddVertex(const Vec3& v) {
    const int index = VertexCount();
    vertices.insert(vertices.end(), {v.x, v.y, v.z});
    return index;
}

void NavGeometry::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c) {
    const int ia = AddVertex(a);
    const int ib = AddVertex(b);
    const int ic = AddVertex(c);
    indices.insert(indices.end(), {ia, ib, ic});
}

void NavGeometry::AddGround(float minX, float minZ, float maxX, float maxZ, float y, float cellSize) {
    if (!(maxX > minX) || !(maxZ > minZ)) {
        return;
    }
    // Without a positive cellSize the longer side becomes the cell, which gives one quad. Rounding
    // up keeps cells no larger than asked: a 10 wide ground with cellSize 4 gets ceil(2.5) = 3
    // columns of about 3.33.
    const float cell = cellSize > 0 ? cellSize : std::max(maxX - minX, maxZ - minZ);
    const int nx = std::max(1, static_cast<int>(std::ceil((maxX - minX) / cell)));
    const int nz = std::max(1, static_cast<int>(std::ceil((maxZ - minZ) / cell)));
    const int base = VertexCount();
    for (int j = 0; j <= nz; ++j) {
        // The last row and column take the maximum itself, so rounding cannot move the edge.
        const float z = j == nz ? maxZ : minZ + (maxZ - minZ) * static_cast<float>(j) / static_cast<float>(nz);
        for (int i = 0; i <= nx; ++i) {
            const float x = i == nx ? maxX : minX + (maxX - minX) * static_cast<float>(i) / static_cast<float>(nx);
            AddVertex({x, y, z});
        }
    }
    for (int j = 0; j < nz; ++j) {
        for (int i = 0; i < nx; ++i) {
            const int v00 = base + j * (nx + 1) + i;
            const int v10 = v00 + 1;
            const int v01 = v00 + nx + 1;
            const int v11 = v01 + 1;
            indices.insert(indices.end(), {v00, v01, v11, v00, v11, v10});
        }
    }
}

void NavGeometry::AddBox(const Vec3& min, const Vec3& max, bool solid) {
    if (solid) solids.push_back({min, max});
    const int b = VertexCount();
    for (int i = 0; i < 8; ++i) {
        // For example, i = 5 has bits 0 and 2 set: max x, min y, max z.
        AddVertex({(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z});
    }
    // Corner i has x from bit 0, y from bit 1, z from bit 2.
    static constexpr int kFaces[12][3] = {
        {0, 4, 6}, {0, 6, 2},  // -X
        {1, 3, 7}, {1, 7, 5},  // +X
        {0, 1, 5}, {0, 5, 4},  // -Y
        {2, 6, 7}, {2, 7, 3},  // +Y
        {0, 2, 3}, {0, 3, 1},  // -Z
        {4, 5, 7}, {4, 7, 6},  // +Z
    };
    for (const auto& f : kFaces) {
        indices.insert(indices.end(), {b + f[0], b + f[1], b + f[2]});
    }
}

}  // namespace ms
