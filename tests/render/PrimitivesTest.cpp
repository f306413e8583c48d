/*
 * Builds primitive meshes from shape parameters and checks their geometry. A table of cases feeds
 * one parameterised test, which measures each mesh's bounds and normals, then walks its triangles
 * to compare winding with the normals and collect directed edges. Closed shapes must also face
 * outward and have no gaps. The plain tests after it cover what a general check cannot see: the
 * wedge's slope, what a bevel cuts away, which parameters share a key, and very low segment
 * counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "platform/render/Primitives.h"

namespace ms::gfx {
namespace {

struct ShapeCase {
    const char* name;
    ShapeParams shape;
    Vec3 inside;       // a point inside the solid, for the outward-normal check
    Vec3 halfExtent;   // bounds the mesh must fill, around `middle`
    // False for the plane, a flat sheet with no inside, which skips the outward and watertight
    // checks.
    bool closed;
    // Centre of the bounds when it is not the origin: the hemisphere spans y 0 to 0.5, so its
    // middle is 0.25.
    Vec3 middle{};
    bool coarse = false;
};

// The defaults describe the plain shape, so a case spells out only the proportions it changes.
ShapeParams With(PrimitiveShape shape, float bevel = 0, float topRadius = 1, float thickness = 0.3f) {
    return {shape, bevel, topRadius, thickness};
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class PrimitiveMesh : public testing::TestWithParam<ShapeCase> {};

using Key = std::tuple<long, long, long>;
// Vertices at one place may be stored several times with different normals, so edges are matched
// by position rather than index. Coordinates are rounded to steps of 0.0001: 0.5 becomes 5000, and
// small float differences disappear.
Key Weld(const Vec3& p) {
    return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

TEST_P(PrimitiveMesh, IsWellFormed) {
    const ShapeCase c = GetParam();
    const MeshData mesh = Primitives::Make(c.shape, c.coarse);
    ASSERT_FALSE(mesh.vertices.empty());
    // Whole triangles only: the loop below reads t + 1 and t + 2 without checking them.
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    // Starts inside out, so the first vertex replaces both limits.
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const Vertex& v : mesh.vertices) {
        EXPECT_NEAR(v.normal.Length(), 1.0f, 1e-4f);
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    // Each side is measured from the middle separately, so a mesh of the right size in the wrong
    // place fails too.
    EXPECT_NEAR(hi.x - c.middle.x, c.halfExtent.x, 1e-4f);
    EXPECT_NEAR(c.middle.x - lo.x, c.halfExtent.x, 1e-4f);
    EXPECT_NEAR(hi.y - c.middle.y, c.halfExtent.y, 1e-4f);
    EXPECT_NEAR(c.middle.y - lo.y, c.halfExtent.y, 1e-4f);
    EXPECT_NEAR(hi.z - c.middle.z, c.halfExtent.z, 1e-4f);
    EXPECT_NEAR(c.middle.z - lo.z, c.halfExtent.z, 1e-4f);

    std::map<std::pair<Key, Key>, int> edges;
    int badWinding = 0, inward = 0;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const std::uint32_t ids[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        // Must abort rather than just record a failure, because the indices are used to read
        // vertices straight after.
        for (const std::uint32_t i : ids) ASSERT_LT(i, mesh.vertices.size());
        const Vertex& a = mesh.vertices[ids[0]];
        const Vertex& b = mesh.vertices[ids[1]];
        const Vertex& d = mesh.vertices[ids[2]];
        // Not normalised, since only the sign of the dot products matters. A triangle with no area
        // gives a zero vector and counts as bad winding, because the test below is <= 0.
        const Vec3 face = Cross(b.position - a.position, d.position - a.position);
        // The renderer culls by this winding, so it must agree with the normals...
        if (Dot(face, a.normal + b.normal + d.normal) <= 0) ++badWinding;
        // ...and the normals must face out of the solid.
        const Vec3 centre = (a.position + b.position + d.position) / 3.0f;
        Vec3 inside = c.inside;
        if (c.shape.shape == PrimitiveShape::Torus) {
            // Not convex: the inside is the tube's core nearest to this face.
            const Vec3 flat{centre.x, 0, centre.z};
            // The ring's outer radius is 0.5 and the tube's radius is half the thickness. At
            // thickness 0.3 the tube's core runs at 0.5 - 0.15 = 0.35 from the axis.
            inside = flat.Normalized() * (0.5f - 0.5f * c.shape.thickness);
        }
        // In a convex solid an interior point lies behind every face, so the vector from it to the
        // face's centre must agree with the face's direction.
        if (c.closed && Dot(face, centre - inside) <= 0) ++inward;
        // Edges keep their direction, and the modulo closes the triangle from its last corner back
        // to the first.
        for (int e = 0; e < 3; ++e)
            ++edges[{Weld(mesh.vertices[ids[e]].position), Weld(mesh.vertices[ids[(e + 1) % 3]].position)}];
    }
    EXPECT_EQ(badWinding, 0);
    EXPECT_EQ(inward, 0);
    if (c.closed) {
        // Watertight and consistently wound: each edge is met once in each direction.
        int open = 0;
        // Counts are compared with the reverse edge instead of with 1, so an edge shared by more
        // than two triangles passes if it is used equally both ways. A hole leaves an edge with no
        // reverse.
        for (const auto& [edge, count] : edges) {
            const auto back = edges.find({edge.second, edge.first});
            if (back == edges.end() || back->second != count) ++open;
        }
        EXPECT_EQ(open, 0);
    }
}

// The final lambda makes the case name part of the test name, so names must be unique and use only
// characters GoogleTest accepts. Extents follow from the proportions: a torus is half its
// thickness high on each side, so 0.1 gives 0.05. For the bevelled wedge, 0.08 / sqrt(2) is
// 0.056569, so y runs from -0.5 to 0.443431: half extent 0.471716, middle -0.028284.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveMesh,
    testing::Values(ShapeCase{"Box", With(PrimitiveShape::Box), {}, {0.5f, 0.5f, 0.5f}, true},
                    ShapeCase{"Sphere", With(PrimitiveShape::Sphere), {}, {0.5f, 0.5f, 0.5f}, true},
                    ShapeCase{"Cylinder", With(PrimitiveShape::Cylinder), {}, {0.5f, 0.5f, 0.5f}, true},
                    ShapeCase{"Capsule", With(PrimitiveShape::Capsule), {}, {0.5f, 1.0f, 0.5f}, true},
                    ShapeCase{"Plane", With(PrimitiveShape::Plane), {}, {0.5f, 0.0f, 0.5f}, false},
                    ShapeCase{"Wedge", With(PrimitiveShape::Wedge), {0, -0.2f, 0.2f}, {0.5f, 0.5f, 0.5f}, true},
                    ShapeCase{"BevelledBox", With(PrimitiveShape::Box, 0.1f), {}, {0.5f, 0.5f, 0.5f}, true},
                    ShapeCase{"WidestBevel", With(PrimitiveShape::Box, 0.25f), {}, {0.5f, 0.5f, 0.5f}, true},
                    // The ramp's sharp edges lose 0.08 / sqrt(2) of height and depth to the cut.
                    ShapeCase{"BevelledWedge", With(PrimitiveShape::Wedge, 0.08f), {0, -0.2f, 0.2f},
                              {0.5f, 0.471716f, 0.471716f}, true, {0, -0.028284f, 0.028284f}},
                    ShapeCase{"TaperedCylinder", With(PrimitiveShape::Cylinder, 0, 0.5f), {}, {0.5f, 0.5f, 0.5f}, true},
                    ShapeCase{"Cone", With(PrimitiveShape::Cylinder, 0, 0), {}, {0.5f, 0.5f, 0.5f}, true},
                    ShapeCase{"CoarseCone", With(PrimitiveShape::Cylinder, 0, 0), {}, {0.5f, 0.5f, 0.5f}, true, {}, true},
                    ShapeCase{"Hemisphere", With(PrimitiveShape::Hemisphere), {0, 0.1f, 0}, {0.5f, 0.25f, 0.5f}, true,
                              {0, 0.25f, 0}},
                    ShapeCase{"CoarseHemisphere", With(PrimitiveShape::Hemisphere), {0, 0.1f, 0}, {0.5f, 0.25f, 0.5f},
                              true, {0, 0.25f, 0}, true},
                    ShapeCase{"Torus", With(PrimitiveShape::Torus), {}, {0.5f, 0.15f, 0.5f}, true},
                    ShapeCase{"ThinCoarseTorus", With(PrimitiveShape::Torus, 0, 1, 0.1f), {}, {0.5f, 0.05f, 0.5f}, true,
                              {}, true}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(Primitives, WedgeIsARampRisingTowardPlusZ) {
    const MeshData wedge = Primitives::Wedge();
    for (const Vertex& v : wedge.vertices) {
        // Every point lies on or under the slope y = z.
        EXPECT_LE(v.position.y, v.position.z + 1e-5f);
    }
    // The bound above would also hold for a mesh with no ramp at all, so some vertex must carry
    // the slope's normal. At 45 degrees its y and z parts are about 0.707 and -0.707, well past
    // the 0.5 limits.
    bool hasSlope = false;
    for (const Vertex& v : wedge.vertices)
        if (v.normal.y > 0.5f && v.normal.z < -0.5f) hasSlope = true;  // faces up and forward-back
    EXPECT_TRUE(hasSlope);
}

TEST(Primitives, BevelsCutTheEdgesAndCornersOnly) {
    const MeshData box = Primitives::BevelledBox(0.1f);
    for (const Vertex& v : box.vertices) {
        // Edges and corners are cut: only one coordinate at a time reaches past the flat faces' 0.4.
        int atFace = 0;
        // Each comparison adds 0 or 1. A face corner such as (0.5, 0.4, 0.4) counts once; an uncut
        // edge would count twice.
        for (const float c : {v.position.x, v.position.y, v.position.z}) atFace += std::fabs(c) > 0.4f + 1e-4f;
        EXPECT_LE(atFace, 1);
        // Along a cut edge the two coordinates add up to 0.5 + 0.4 = 0.9, where a sharp edge would
        // reach 1.0.
        EXPECT_LE(std::fabs(v.position.x) + std::fabs(v.position.y), 0.9f + 1e-4f);
    }
    EXPECT_GT(box.TriangleCount(), Primitives::Box().TriangleCount());
    // A cut wedge keeps its ramp under y = z.
    for (const Vertex& v : Primitives::BevelledWedge(0.1f).vertices) EXPECT_LE(v.position.y, v.position.z + 1e-5f);
}

TEST(Primitives, ProportionsShareAMeshOnlyWhenTheShapeUsesThem) {
    // Keys absorb tiny differences: 0.101 and 0.1 must share a mesh, while 0.1 and 0.12 must not.
    EXPECT_EQ(With(PrimitiveShape::Box, 0.101f).Key(), With(PrimitiveShape::Box, 0.1f).Key());
    EXPECT_NE(With(PrimitiveShape::Box, 0.1f).Key(), With(PrimitiveShape::Box, 0.12f).Key());
    EXPECT_NE(With(PrimitiveShape::Box).Key(), With(PrimitiveShape::Wedge).Key());
    // A sphere ignores a bevel, so it is still the plain sphere.
    EXPECT_TRUE(With(PrimitiveShape::Sphere, 0.2f, 0.4f).IsPlain());
    // A cylinder does use the top radius, so 0.4 makes it a different mesh from the plain one.
    EXPECT_FALSE(With(PrimitiveShape::Cylinder, 0, 0.4f).IsPlain());
    // Coarse versions really are coarser.
    for (const auto& p : {With(PrimitiveShape::Sphere), With(PrimitiveShape::Cylinder, 0, 0.5f),
                          With(PrimitiveShape::Hemisphere), With(PrimitiveShape::Torus)})
        EXPECT_LT(Primitives::Make(p, true).TriangleCount(), Primitives::Make(p).TriangleCount());
}

// Zero, negative and too-small counts must still yield triangles, not an empty mesh.
TEST(Primitives, LowSegmentCountsAreRaisedToAUsableMinimum) {
    EXPECT_GT(Primitives::Sphere(0, 0).TriangleCount(), 0u);
    EXPECT_GT(Primitives::Cylinder(-4).TriangleCount(), 0u);
    EXPECT_GT(Primitives::Capsule(1, 1).TriangleCount(), 0u);
}

}  // namespace
}  // namespace ms::gfx
