/*
 * Checks navmesh building and city generation through their results. Each bad-input case spoils a
 * valid floor-with-box scene or its default settings, then expects a failed build with empty data
 * and a telling error. Two tests vary what must not matter, thread count and triangle winding, and
 * compare the output bytes. The last one takes a generated city through build, load and path
 * query.
 */
#include <gtest/gtest.h>

#include <functional>

#include "CaseName.h"
#include "NavTestScene.h"
#include "platform/navigation/CityGeometry.h"

namespace ms {
namespace {

struct BadInput {
    const char* name;
    std::function<void(NavGeometry&, NavBuildSettings&)> spoil;
    const char* expected;  // a fragment the error must contain
};

class NavMeshBuilderErrors : public ::testing::TestWithParam<BadInput> {};

TEST_P(NavMeshBuilderErrors, ReportsClearly) {
    NavGeometry geometry = test::FloorWithBox();
    NavBuildSettings settings;
    GetParam().spoil(geometry, settings);
    const NavBuildResult result = NavMeshBuilder::Build(geometry, settings);
    EXPECT_FALSE(result.Ok());
    // A failed build must not hand back partial data that a caller could go on to load.
    EXPECT_TRUE(result.data.empty());
    EXPECT_NE(result.error.find(GetParam().expected), std::string::npos) << result.error;
}

// Counting is from zero: float 7 is the y of vertex 2, as 7 / 3 = 2 remainder 1, and VertexCount()
// is the first index out of range. In the last case a tile is 0.001 * 16 = 0.016 m wide, so the 40
// m floor would need 2500 tiles a side.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavMeshBuilderErrors,
    ::testing::Values(
        BadInput{"Empty", [](NavGeometry& g, NavBuildSettings&) { g = {}; }, "empty"},
        BadInput{"NoIndices", [](NavGeometry& g, NavBuildSettings&) { g.indices.clear(); }, "empty"},
        BadInput{"PartialTriangle", [](NavGeometry& g, NavBuildSettings&) { g.indices.pop_back(); },
                 "not a multiple of 3"},
        BadInput{"IndexOutOfRange", [](NavGeometry& g, NavBuildSettings&) { g.indices[4] = g.VertexCount(); },
                 "index 4"},
        BadInput{"NegativeIndex", [](NavGeometry& g, NavBuildSettings&) { g.indices[0] = -1; }, "index 0"},
        BadInput{"NaNVertex", [](NavGeometry& g, NavBuildSettings&) { g.vertices[7] = std::nanf(""); },
                 "vertex 2 is not finite"},
        BadInput{"OnlyWalls",
                 [](NavGeometry& g, NavBuildSettings&) {
                     g = {};
                     // Both triangles stand upright, one in the plane z = 0 and the other in x =
                     // 0.
                     g.AddTriangle({0, 0, 0}, {0, 5, 0}, {5, 0, 0});
                     g.AddTriangle({0, 0, 0}, {0, 5, 0}, {0, 0, 5});
                 },
                 "nothing walkable"},
        // Walkable by slope, but narrower than the agent once the radius is taken off.
        BadInput{"TooNarrow",
                 [](NavGeometry& g, NavBuildSettings&) {
                     g = {};
                     g.AddGround(0, 0, 0.6f, 30, 0, 1);
                 },
                 "no walkable area"},
        BadInput{"ZeroCellSize", [](NavGeometry&, NavBuildSettings& s) { s.cellSize = 0; }, "cellSize"},
        BadInput{"SlopeOf90", [](NavGeometry&, NavBuildSettings& s) { s.agentMaxSlope = 90; }, "agentMaxSlope"},
        BadInput{"TooManyTiles", [](NavGeometry&, NavBuildSettings& s) { s.cellSize = 0.001f; s.tileSize = 16; },
                 "tiles"}),
    test::CaseName());

TEST(NavMeshBuilder, OutputDoesNotDependOnThreadCount) {
    NavBuildSettings one;
    one.threads = 1;
    NavBuildSettings many;
    many.threads = 8;
    const NavBuildResult a = NavMeshBuilder::Build(test::FloorWithBox(), one);
    const NavBuildResult b = NavMeshBuilder::Build(test::FloorWithBox(), many);
    ASSERT_TRUE(a.Ok()) << a.error;
    ASSERT_TRUE(b.Ok()) << b.error;
    EXPECT_EQ(a.data, b.data);
    // 40 m at 0.3 m cells and 128-cell tiles needs two tiles a side.
    EXPECT_EQ(a.tileCount, 4);
    EXPECT_GT(a.polygonCount, 0);
}

TEST(NavMeshBuilder, WindingDoesNotMatter) {
    NavGeometry flipped = test::FloorWithBox();
    // Swapping two corners reverses the winding but keeps the shape: 0, 1, 2 becomes 1, 0, 2.
    for (std::size_t i = 0; i + 2 < flipped.indices.size(); i += 3) std::swap(flipped.indices[i], flipped.indices[i + 1]);
    const NavBuildResult a = NavMeshBuilder::Build(test::FloorWithBox(), {});
    const NavBuildResult b = NavMeshBuilder::Build(flipped, {});
    ASSERT_TRUE(b.Ok()) << b.error;
    EXPECT_EQ(a.data, b.data);
}

TEST(CityGeometry, IsRepeatableAndWalkableAcross) {
    const CityLayout layout;
    const NavGeometry city = CityGeometry::Make(layout);
    EXPECT_EQ(city.vertices, CityGeometry::Make(layout).vertices);
    const int blocks = CityGeometry::BlocksPerSide(layout);
    // The count below relies on this: 8 * 8 = 64 blocks, 4 of them squares, giving 512 + 544 * 12
    // = 7040 triangles.
    ASSERT_EQ(blocks, 8);
    // 60 built blocks of 3 x 3 plus 4 squares with a monument each, after the ground.
    EXPECT_EQ(city.TriangleCount(), 16 * 16 * 2 + (60 * 9 + 4) * 12);

    const NavBuildResult built = NavMeshBuilder::Build(city, {});
    ASSERT_TRUE(built.Ok()) << built.error;
    std::string error;
    const auto mesh = NavMesh::FromData(built.data, error);
    // Has to stop the test on null, because mesh is dereferenced next.
    ASSERT_NE(mesh, nullptr) << error;
    const NavPath path = mesh->FindPath(CityGeometry::Crossing(layout, 0, 0), CityGeometry::Crossing(layout, blocks, blocks));
    EXPECT_TRUE(path.complete);
    // The diagonal runs through buildings, so the path zigzags along streets: longer than the straight
    // line, never longer than going round the edge of the district.
    const float straight = Distance(path.corners.front(), path.corners.back());
    EXPECT_GT(path.Length(), straight * 1.1f);
    // Round the edge of a square of side s is 2s and the diagonal is s * sqrt(2), so their ratio
    // is sqrt(2).
    EXPECT_LT(path.Length(), straight * std::sqrt(2.0f));
}

}  // namespace
}  // namespace ms
