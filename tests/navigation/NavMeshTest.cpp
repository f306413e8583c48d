/*
 * Checks walkable-surface queries and the loading of serialized navigation meshes. The query tests
 * share one mesh, which FloorMesh builds on first use and hands out as const, so they can run in
 * any order. The hollow-box test builds a second mesh and compares its answers with the shared
 * one. The refusal tests build a valid blob for each case, damage one part of it in memory and
 * pass it to NavMesh::FromData, which must return null and fill in the error text.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "CaseName.h"
#include "NavTestScene.h"
#include "platform/navigation/NavMeshBlob.h"

namespace ms {
namespace {

using test::FloorMesh;

struct OnMeshCase {
    const char* name;
    Vec3 point;
    bool onMesh;
};

class NavMeshOnMesh : public ::testing::TestWithParam<OnMeshCase> {};

TEST_P(NavMeshOnMesh, Classifies) { EXPECT_EQ(FloorMesh().IsOnMesh(GetParam().point), GetParam().onMesh); }

// The two heights over open floor bracket the vertical tolerance: 0.3 still counts as on the mesh,
// 1.5 does not.
INSTANTIATE_TEST_SUITE_P(
    Points, NavMeshOnMesh,
    ::testing::Values(OnMeshCase{"OpenFloor", {-12, 0, 7}, true},
                      OnMeshCase{"AtTileSeam", {18.4f, 0, 10}, true},
                      OnMeshCase{"StepAbove", {-12, 0.3f, 7}, true},
                      OnMeshCase{"HighAbove", {-12, 1.5f, 7}, false},
                      OnMeshCase{"InsideBox", {0, 0, 0}, false},
                      OnMeshCase{"HuggingBoxWall", {4.1f, 0, 0}, false},  // within the agent radius
                      OnMeshCase{"BeyondFloor", {30, 0, 0}, false},
                      OnMeshCase{"RoofOfBox", {0, 3, 0}, true},
                      OnMeshCase{"NotFinite", {std::nanf(""), 0, 0}, false}),
    test::CaseName());

TEST(NavMesh, SurfacesSitOnTheGeometry) {
    // The search starts one unit above the floor, so a result that merely echoed the query point
    // would fail the height check.
    const auto floor = FloorMesh().FindNearest({-12, 1, 7}, {0.5f, 2, 0.5f});
    ASSERT_TRUE(floor.has_value());
    EXPECT_NEAR(floor->y, 0.0f, 0.05f);
    // From 3.5 with a vertical extent of 1 the floor at height 0 is out of reach, so the roof is
    // the surface to find.
    const auto roof = FloorMesh().FindNearest({0, 3.5f, 0}, {0.5f, 1, 0.5f});
    ASSERT_TRUE(roof.has_value());
    EXPECT_NEAR(roof->y, 3.0f, 0.05f);
}

// Only surfaces reach Recast: a hollow box keeps a floor inside unless it is listed as solid.
TEST(NavMesh, SolidsHaveNoFloorInside) {
    NavGeometry hollow;
    hollow.AddGround(-test::kFloorHalf, -test::kFloorHalf, test::kFloorHalf, test::kFloorHalf, 0, 10);
    // Floor and box match FloorWithBox except for the last argument, so a different answer at the
    // origin comes from the solid flag.
    hollow.AddBox({-4, 0, -4}, {4, 3, 4}, false);
    const NavBuildResult built = NavMeshBuilder::Build(hollow, {});
    ASSERT_TRUE(built.Ok()) << built.error;
    std::string error;
    const auto mesh = NavMesh::FromData(built.data, error);
    ASSERT_NE(mesh, nullptr) << error;
    EXPECT_TRUE(mesh->IsOnMesh({0, 0, 0}));
    EXPECT_FALSE(FloorMesh().IsOnMesh({0, 0, 0}));
    EXPECT_TRUE(FloorMesh().IsOnMesh({0, 3, 0}));  // the roof stays
}

TEST(NavMesh, SamplePositionHonoursMaxDistance) {
    const NavMesh& mesh = FloorMesh();
    const Vec3 outside{21.0f, 0, 5};  // 1 m past the floor edge, ~1.6 m past the eroded border
    // A reach of 1 gets to x = 20, the floor's edge, but the walkable border lies near 19.4.
    EXPECT_FALSE(mesh.SamplePosition(outside, 1.0f).has_value());
    const auto near = mesh.SamplePosition(outside, 2.5f);
    ASSERT_TRUE(near.has_value());
    EXPECT_TRUE(mesh.IsOnMesh(*near));
    EXPECT_LE(Distance(*near, outside), 2.5f);
    // A negative distance finds nothing; it is not taken as unlimited.
    EXPECT_FALSE(mesh.SamplePosition(outside, -1.0f).has_value());
}

TEST(NavMesh, PathGoesAroundTheBox) {
    const NavMesh& mesh = FloorMesh();
    const NavPath path = mesh.FindPath({-12, 0, 0}, {12, 0, 0});
    ASSERT_TRUE(path.complete);
    // Start, end and at least one bend. The straight line would be exactly 24 long, so a detour
    // must be longer.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_GT(path.Length(), 24.0f);
    // Sample every segment: none may pass through the box footprint.
    for (std::size_t i = 1; i < path.corners.size(); ++i) {
        for (int k = 0; k <= 50; ++k) {
            const Vec3 p = Lerp(path.corners[i - 1], path.corners[i], static_cast<float>(k) / 50.0f);
            EXPECT_FALSE(test::InsideBoxFootprint(p, 0.3f)) << p.x << ", " << p.z;
        }
    }
}

TEST(NavMesh, PathToAnIslandIsPartial) {
    const NavPath path = FloorMesh().FindPath({-12, 0, 0}, {0, 3, 0});  // the roof
    ASSERT_FALSE(path.corners.empty());
    EXPECT_FALSE(path.complete);
    // An unreachable goal on the mesh still yields corners, while a goal far off the mesh yields
    // none, so callers must check both corners and complete.
    EXPECT_TRUE(FloorMesh().FindPath({-12, 0, 0}, {60, 0, 0}).corners.empty());
}

// Corruptions a loader can meet; each must be refused with a reason rather than trusted.
struct BadBlob {
    const char* name;
    void (*spoil)(std::vector<std::uint8_t>&);
};

class NavMeshBadData : public ::testing::TestWithParam<BadBlob> {};

TEST_P(NavMeshBadData, IsRefused) {
    const NavBuildResult built = NavMeshBuilder::Build(test::FloorWithBox(), {});
    ASSERT_TRUE(built.Ok());
    std::vector<std::uint8_t> data = built.data;
    GetParam().spoil(data);
    std::string error;
    EXPECT_EQ(NavMesh::FromData(data, error), nullptr);
    EXPECT_FALSE(error.empty());
}

// Offset of the first tile's Detour header: after the blob header and the tile's size word.
std::size_t FirstTile(const std::vector<std::uint8_t>& data) {
    NavMeshBlobInfo info;
    std::vector<std::span<const std::uint8_t>> tiles;
    // Parses the blob as it stands, so a case has to call this before it changes any bytes.
    EXPECT_EQ(NavMeshBlob::Read(data, info, tiles), "");
    // The tile spans view data itself, which is why subtracting the pointers gives an offset.
    return static_cast<std::size_t>(tiles.at(0).data() - data.data());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NavMeshBadData,
    ::testing::Values(
        BadBlob{"Empty", [](std::vector<std::uint8_t>& d) { d.clear(); }},
        BadBlob{"Truncated", [](std::vector<std::uint8_t>& d) { d.resize(d.size() - 100); }},
        BadBlob{"TrailingBytes", [](std::vector<std::uint8_t>& d) { d.resize(d.size() + 4, 0); }},
        BadBlob{"WrongMagic", [](std::vector<std::uint8_t>& d) { d[0] ^= 0xff; }},
        BadBlob{"WrongVersion", [](std::vector<std::uint8_t>& d) { d[4] ^= 0x7f; }},
        BadBlob{"TileMagic", [](std::vector<std::uint8_t>& d) { d[FirstTile(d)] ^= 0xff; }},
        BadBlob{"HugePolygonCount",
                [](std::vector<std::uint8_t>& d) {
                    // The header now claims 1048576 polygons while the bytes behind it stay as
                    // built.
                    const int huge = 1 << 20;
                    std::memcpy(&d[FirstTile(d) + offsetof(dtMeshHeader, polyCount)], &huge, sizeof huge);
                }},
        BadBlob{"PolygonVertexOutOfRange",
                [](std::vector<std::uint8_t>& d) {
                    const std::size_t tile = FirstTile(d);
                    dtMeshHeader h;
                    std::memcpy(&h, &d[tile], sizeof h);
                    // Detour puts the vertices after the header, rounded up to 4 bytes, at three
                    // floats (12 bytes) each, and the polygons after them. With 10 vertices the
                    // polygons begin 120 bytes past the rounded header.
                    const std::size_t polys = tile + ((sizeof(dtMeshHeader) + 3) & ~3u) + 12u * h.vertCount;
                    // 65520 fits the 16-bit index but lies far beyond the vertices of a tile this
                    // simple.
                    const unsigned short bad = 0xfff0;
                    std::memcpy(&d[polys + offsetof(dtPoly, verts)], &bad, sizeof bad);
                }}),
    test::CaseName());

}  // namespace
}  // namespace ms
