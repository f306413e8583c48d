#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace ms {

// A solid axis-aligned volume. Recast only sees surfaces, so a hollow closed mesh tall enough for an
// agent gets a walkable floor inside; listing the volume as solid removes that inner floor.
struct NavSolid {
    Vec3 min;
    Vec3 max;
};

// A triangle soup of static scene geometry for the navmesh build: xyz floats and three indices per
// triangle. Winding does not matter; a triangle is walkable when its slope allows it from either side.
struct NavGeometry {
    std::vector<float> vertices;
    std::vector<int> indices;
    std::vector<NavSolid> solids;

    int VertexCount() const { return static_cast<int>(vertices.size() / 3); }
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }

    void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c);
    // A flat quad on y, split into cells of about `cellSize` so large grounds stay well conditioned.
    void AddGround(float minX, float minZ, float maxX, float maxZ, float y, float cellSize);
    // A closed axis-aligned box, listed as solid unless told otherwise.
    void AddBox(const Vec3& min, const Vec3& max, bool solid = true);

private:
    int AddVertex(const Vec3& v);
};

}  // namespace ms
