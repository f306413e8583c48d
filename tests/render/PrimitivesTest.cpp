#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "platform/render/Primitives.h"

namespace ms::gfx {
namespace {

struct ShapeCase {
    const char* name;
    PrimitiveShape shape;
    Vec3 inside;       // a point inside the solid, for the outward-normal check
    Vec3 halfExtent;   // bounds the mesh must fill
    bool closed;
};

class PrimitiveMesh : public testing::TestWithParam<ShapeCase> {};

using Key = std::tuple<long, long, long>;
Key Weld(const Vec3& p) {
    return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

TEST_P(PrimitiveMesh, IsWellFormed) {
    const ShapeCase c = GetParam();
    const MeshData mesh = Primitives::Make(c.shape);
    ASSERT_FALSE(mesh.vertices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const Vertex& v : mesh.vertices) {
        EXPECT_NEAR(v.normal.Length(), 1.0f, 1e-4f);
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    EXPECT_NEAR(hi.x, c.halfExtent.x, 1e-4f);
    EXPECT_NEAR(-lo.x, c.halfExtent.x, 1e-4f);
    EXPECT_NEAR(hi.y, c.halfExtent.y, 1e-4f);
    EXPECT_NEAR(-lo.y, c.halfExtent.y, 1e-4f);
    EXPECT_NEAR(hi.z, c.halfExtent.z, 1e-4f);
    EXPECT_NEAR(-lo.z, c.halfExtent.z, 1e-4f);

    std::map<std::pair<Key, Key>, int> edges;
    int badWinding = 0, inward = 0;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const std::uint32_t ids[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        for (const std::uint32_t i : ids) ASSERT_LT(i, mesh.vertices.size());
        const Vertex& a = mesh.vertices[ids[0]];
        const Vertex& b = mesh.vertices[ids[1]];
        const Vertex& d = mesh.vertices[ids[2]];
        const Vec3 face = Cross(b.position - a.position, d.position - a.position);
        // The renderer culls by this winding, so it must agree with the normals...
        if (Dot(face, a.normal + b.normal + d.normal) <= 0) ++badWinding;
        // ...and the normals must face out of the solid.
        const Vec3 centre = (a.position + b.position + d.position) / 3.0f;
        if (c.closed && Dot(face, centre - c.inside) <= 0) ++inward;
        for (int e = 0; e < 3; ++e)
            ++edges[{Weld(mesh.vertices[ids[e]].position), Weld(mesh.vertices[ids[(e + 1) % 3]].position)}];
    }
    EXPECT_EQ(badWinding, 0);
    EXPECT_EQ(inward, 0);
    if (c.closed) {
        // Watertight and consistently wound: each edge is met once in each direction.
        int open = 0;
        for (const auto& [edge, count] : edges) {
            const auto back = edges.find({edge.second, edge.first});
            if (back == edges.end() || back->second != count) ++open;
        }
        EXPECT_EQ(open, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveMesh,
    testing::Values(ShapeCase{"Box", PrimitiveShape::Box, {}, {0.5f, 0.5f, 0.5f}, true},
                    ShapeCase{"Sphere", PrimitiveShape::Sphere, {}, {0.5f, 0.5f, 0.5f}, true},
                    ShapeCase{"Cylinder", PrimitiveShape::Cylinder, {}, {0.5f, 0.5f, 0.5f}, true},
                    ShapeCase{"Capsule", PrimitiveShape::Capsule, {}, {0.5f, 1.0f, 0.5f}, true},
                    ShapeCase{"Plane", PrimitiveShape::Plane, {}, {0.5f, 0.0f, 0.5f}, false},
                    ShapeCase{"Wedge", PrimitiveShape::Wedge, {0, -0.2f, 0.2f}, {0.5f, 0.5f, 0.5f}, true}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(Primitives, WedgeIsARampRisingTowardPlusZ) {
    const MeshData wedge = Primitives::Wedge();
    for (const Vertex& v : wedge.vertices) {
        // Every point lies on or under the slope y = z.
        EXPECT_LE(v.position.y, v.position.z + 1e-5f);
    }
    bool hasSlope = false;
    for (const Vertex& v : wedge.vertices)
        if (v.normal.y > 0.5f && v.normal.z < -0.5f) hasSlope = true;  // faces up and forward-back
    EXPECT_TRUE(hasSlope);
}

TEST(Primitives, LowSegmentCountsAreRaisedToAUsableMinimum) {
    EXPECT_GT(Primitives::Sphere(0, 0).TriangleCount(), 0u);
    EXPECT_GT(Primitives::Cylinder(-4).TriangleCount(), 0u);
    EXPECT_GT(Primitives::Capsule(1, 1).TriangleCount(), 0u);
}

}  // namespace
}  // namespace ms::gfx
