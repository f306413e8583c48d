/*
 * Turns a triangle soup and a list of solid boxes into Detour tile data by running the Recast
 * pipeline once per tile of an x/z grid. Build refuses bad settings and geometry, then hands over
 * to a TiledBuild on its stack, whose Run sizes the grid, marks the walkable triangles and bins
 * them per tile before it starts threads. From then on the workers only read that shared state and
 * write to separate output slots, so no lock is needed. After the join the slots are gathered in
 * index order and packed with the agent's sizes into one blob.
 */
#include "platform/navigation/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>

#include "platform/navigation/NavMeshBlob.h"

namespace ms {
namespace {

constexpr unsigned short kWalkableFlag = 1;
// Tile and polygon ids share 22 bits of a Detour reference; keep at least 1024 polygons per tile.
constexpr int kRefBits = 22;
// Leaves 22 - 10 = 12 bits for tiles, which is why Run refuses a grid of more than 4096 of them.
constexpr int kMinPolyBits = 10;

// Keeps Recast's last error message so a failure can say what went wrong.
class BuildContext : public rcContext {
public:
    // Passing true switches logging on; without it rcContext would not call doLog and lastError
    // would stay empty.
    BuildContext() : rcContext(true) {}
    std::string lastError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        // A later error replaces an earlier one. The clamp keeps a negative length from turning
        // into a huge size_t.
        if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<std::size_t>(std::max(len, 0)));
    }
};

// Recast objects must go back through the matching rcFree function, so these deleters let
// BuildTile return early from any step without leaking.
struct HeightfieldDeleter { void operator()(rcHeightfield* p) const { rcFreeHeightField(p); } };
struct CompactDeleter { void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); } };
struct ContourDeleter { void operator()(rcContourSet* p) const { rcFreeContourSet(p); } };
struct PolyMeshDeleter { void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); } };
struct DetailDeleter { void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); } };

// The triangles one tile has to rasterize. Indices point into the shared vertex array, and areas
// runs parallel with one entry per triangle, so triangles holds three times as many elements as
// areas.
struct TileInput {
    std::vector<int> triangles;  // indices, three per triangle
    std::vector<unsigned char> areas;
};

// What a worker leaves for one tile. Data and error both empty means the tile has nothing to walk
// on, which is not a failure.
struct TileOutput {
    std::vector<std::uint8_t> data;
    int polygons = 0;
    std::string error;
};

// Smallest number of bits that can number v different things: 1 gives 0, 4 gives 2 and 5 gives 3.
int BitsFor(unsigned v) {
    int bits = 0;
    while ((1u << bits) < v) ++bits;
    return bits;
}

// Returns an empty string when the geometry can be used, else the first problem found. The later
// steps index the vertex array without checks of their own, so they rely on this having passed.
std::string CheckGeometry(const NavGeometry& g) {
    if (g.vertices.empty() || g.indices.empty()) {
        return "navmesh input is empty: no triangles were given";
    }
    if (g.vertices.size() % 3 != 0) {
        return "navmesh input has " + std::to_string(g.vertices.size()) + " vertex floats, not a multiple of 3";
    }
    if (g.indices.size() % 3 != 0) {
        return "navmesh input has " + std::to_string(g.indices.size()) + " indices, not a multiple of 3";
    }
    for (std::size_t i = 0; i < g.vertices.size(); ++i) {
        if (!std::isfinite(g.vertices[i])) {
            // Reports the vertex rather than the float: a bad float at position 7 belongs to
            // vertex 2.
            return "navmesh input vertex " + std::to_string(i / 3) + " is not finite";
        }
    }
    for (std::size_t i = 0; i < g.solids.size(); ++i) {
        const NavSolid& v = g.solids[i];
        // Tested apart from the min/max order because comparisons with NaN are false, so a NaN
        // bound would slip through those. A box with min equal to max passes here.
        const bool finite = std::isfinite(v.min.x) && std::isfinite(v.min.y) && std::isfinite(v.min.z) &&
                            std::isfinite(v.max.x) && std::isfinite(v.max.y) && std::isfinite(v.max.z);
        if (!finite || v.min.x > v.max.x || v.min.y > v.max.y || v.min.z > v.max.z) {
            return "navmesh input solid " + std::to_string(i) + " is not finite or has min above max";
        }
    }
    const int vertexCount = g.VertexCount();
    for (std::size_t i = 0; i < g.indices.size(); ++i) {
        if (g.indices[i] < 0 || g.indices[i] >= vertexCount) {
            return "navmesh input index " + std::to_string(i) + " (" + std::to_string(g.indices[i]) +
                   ") is outside the " + std::to_string(vertexCount) + " vertices";
        }
    }
    return {};
}

// Either winding counts: the soup comes from several mesh conventions.
void MarkWalkable(const NavGeometry& g, float maxSlopeDegrees, std::vector<unsigned char>& areas) {
    // The y of a unit normal is the cosine of the face's tilt, so no arc cosine is needed. With a
    // limit of 45 degrees minUp is about 0.707, and a face tilted by 30 degrees gives 0.866 and
    // passes.
    const float minUp = std::cos(maxSlopeDegrees * kDeg2Rad);
    const float* v = g.vertices.data();
    areas.assign(static_cast<std::size_t>(g.TriangleCount()), RC_NULL_AREA);
    for (int t = 0; t < g.TriangleCount(); ++t) {
        const float* a = v + g.indices[t * 3] * 3;
        const float* b = v + g.indices[t * 3 + 1] * 3;
        const float* c = v + g.indices[t * 3 + 2] * 3;
        const Vec3 e0{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const Vec3 e1{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const Vec3 n = Cross(e0, e1);
        const float len = n.Length();
        // The length test comes first because a triangle without area would divide by zero.
        // Triangles that fail keep RC_NULL_AREA but are still rasterized later, since steep faces
        // have to act as obstacles.
        if (len > 1e-12f && std::abs(n.y) / len > minUp) {
            areas[static_cast<std::size_t>(t)] = RC_WALKABLE_AREA;
        }
    }
}

// State of one build. It keeps references to the caller's geometry, settings and callback, so it
// must not outlive them. Run fills the other members before the workers start, and BuildTile and
// FillSolids are const so that threads can share the object.
class TiledBuild {
public:
    TiledBuild(const NavGeometry& g, const NavBuildSettings& s, const NavMeshBuilder::Progress& progress)
        : geometry_(g), settings_(s), progress_(progress) {}

    NavBuildResult Run();

private:
    void Bin(const std::vector<unsigned char>& areas);
    TileOutput BuildTile(int tx, int tz, BuildContext& ctx) const;
    void FillSolids(rcHeightfield& hf, BuildContext& ctx) const;

    const NavGeometry& geometry_;
    const NavBuildSettings& settings_;
    const NavMeshBuilder::Progress& progress_;
    rcConfig config_{};
    float bmin_[3] = {0, 0, 0};
    float bmax_[3] = {0, 0, 0};
    int tilesX_ = 0;
    int tilesZ_ = 0;
    float tileWorld_ = 0;
    // Run derives this from the grid size; BuildTile refuses a tile with more polygons.
    int maxPolysPerTile_ = 0;
    std::vector<TileInput> inputs_;
};

NavBuildResult TiledBuild::Run() {
    NavBuildResult result;
    const NavBuildSettings& s = settings_;
    // The bounds come from the vertices alone. Solids do not widen the grid, so parts of a solid
    // beyond it sideways are clipped away in FillSolids.
    rcCalcBounds(geometry_.vertices.data(), geometry_.VertexCount(), bmin_, bmax_);

    rcConfig& c = config_;
    c.cs = s.cellSize;
    c.ch = s.cellHeight;
    c.walkableSlopeAngle = s.agentMaxSlope;
    // World units become voxels here, rounded against the agent: height and radius up, climb down.
    // With cells of 0.25, a height of 2.0 gives 8, a climb of 0.9 gives 3 (from 3.6) and a radius
    // of 0.6 gives 3 (from 2.4).
    c.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / c.ch));
    c.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / c.ch));
    c.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / c.cs));
    c.maxEdgeLen = static_cast<int>(s.edgeMaxLength / c.cs);
    c.maxSimplificationError = s.edgeMaxError;
    // Region sizes are given as the side of a square, while Recast wants an area in cells: a size
    // of 8 becomes 64.
    c.minRegionArea = s.regionMinSize * s.regionMinSize;
    c.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
    c.maxVertsPerPoly = s.vertsPerPoly;
    c.tileSize = s.tileSize;
    c.borderSize = c.walkableRadius + 3;  // tiles overlap enough for erosion to match across seams
    // The heightfield covers the tile plus a border on both sides: a tileSize of 64 with a border
    // of 6 makes 76 cells. Here height is the cell count along z, not up.
    c.width = c.tileSize + c.borderSize * 2;
    c.height = c.tileSize + c.borderSize * 2;
    // A distance of 0 tells Recast to take no extra height samples inside polygons.
    c.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : c.cs * s.detailSampleDistance;
    c.detailSampleMaxError = c.ch * s.detailSampleMaxError;

    tileWorld_ = static_cast<float>(c.tileSize) * c.cs;
    // The tile counts stay in double until the limit check has passed, because a huge area with
    // small cells could exceed what an int holds. The max with 1.0 below gives geometry with no
    // extent along an axis one tile there.
    const double cellsX = std::ceil((static_cast<double>(bmax_[0]) - bmin_[0]) / c.cs);
    const double cellsZ = std::ceil((static_cast<double>(bmax_[2]) - bmin_[2]) / c.cs);
    const double tilesX = std::max(1.0, std::ceil(cellsX / c.tileSize));
    const double tilesZ = std::max(1.0, std::ceil(cellsZ / c.tileSize));
    const int maxTileBits = kRefBits - kMinPolyBits;
    if (tilesX * tilesZ > static_cast<double>(1 << maxTileBits)) {
        result.error = "navmesh area needs " + std::to_string(static_cast<long long>(tilesX * tilesZ)) +
                       " tiles, more than " + std::to_string(1 << maxTileBits) +
                       "; raise tileSize or cellSize";
        return result;
    }
    tilesX_ = static_cast<int>(tilesX);
    tilesZ_ = static_cast<int>(tilesZ);
    // Tiles and polygons share the reference bits, so a larger grid leaves fewer polygons per
    // tile. 300 tiles need 9 bits and leave 13, or 8192 polygons; a single tile needs 0 bits and
    // is held at 15, or 32768.
    const int tileBits = BitsFor(static_cast<unsigned>(tilesX_ * tilesZ_));
    // Internal neighbour links keep a polygon index in 15 bits.
    maxPolysPerTile_ = 1 << std::min(kRefBits - tileBits, 15);

    std::vector<unsigned char> areas;
    MarkWalkable(geometry_, s.agentMaxSlope, areas);
    // Stops before any voxel work and names the slope as the cause, which the error for an empty
    // result further down could not do.
    if (std::none_of(areas.begin(), areas.end(), [](unsigned char a) { return a != RC_NULL_AREA; })) {
        result.error = "navmesh input has nothing walkable: every triangle is steeper than " +
                       std::to_string(s.agentMaxSlope) + " degrees or degenerate";
        return result;
    }
    Bin(areas);

    const int tileCount = tilesX_ * tilesZ_;
    // One slot per tile, sized before the threads start, so the vector never reallocates while
    // workers write into it.
    std::vector<TileOutput> outputs(static_cast<std::size_t>(tileCount));
    std::atomic<int> next{0};
    std::atomic<int> built{0};
    auto worker = [&] {
        // Each worker has its own context, so the error text of one tile cannot mix with that of a
        // tile on another thread.
        BuildContext ctx;
        // The shared counter hands out each index once, and a thread that drew cheap tiles simply
        // takes more. Index i stands for column i % tilesX_ and row i / tilesX_, the layout Bin
        // uses: with 4 columns, index 6 is tile (2, 1).
        for (int i = next.fetch_add(1); i < tileCount; i = next.fetch_add(1)) {
            try {
                outputs[static_cast<std::size_t>(i)] = BuildTile(i % tilesX_, i / tilesX_, ctx);
            } catch (const std::exception& e) {
                // An exception leaving a thread function would end the process, so it becomes this
                // tile's error instead.
                outputs[static_cast<std::size_t>(i)].error = e.what();
            }
            const int done = built.fetch_add(1) + 1;
            if (progress_) progress_(static_cast<float>(done) / static_cast<float>(tileCount));
        }
    };
    // hardware_concurrency may return 0 when the count is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // An explicit thread setting wins; otherwise the core count is used, up to 16. More threads
    // than tiles would have nothing to do, so 4 tiles on 8 cores use 4.
    const int threadCount =
        std::min(tileCount, s.threads > 0 ? s.threads : static_cast<int>(std::min(cores, 16u)));
    std::vector<std::thread> threads;
    try {
        // Starts at 1 because the calling thread runs the worker too.
        for (int t = 1; t < threadCount; ++t) threads.emplace_back(worker);
    } catch (const std::exception&) {
        // Fewer threads only makes it slower; the calling thread still works through every tile.
    }
    worker();
    // The outputs may be read only after this join.
    for (auto& t : threads) t.join();

    std::vector<std::vector<std::uint8_t>> tiles;
    // Walking the slots in index order keeps the tile order, and the choice of which error is
    // reported, independent of which thread finished first.
    for (int i = 0; i < tileCount; ++i) {
        TileOutput& out = outputs[static_cast<std::size_t>(i)];
        if (!out.error.empty()) {
            result.error = "navmesh tile (" + std::to_string(i % tilesX_) + ", " + std::to_string(i / tilesX_) +
                           ") failed: " + out.error;
            return result;
        }
        if (!out.data.empty()) {
            result.polygonCount += out.polygons;
            tiles.push_back(std::move(out.data));
        }
    }
    if (tiles.empty()) {
        result.error = "navmesh build found no walkable area: surfaces are too small, too low or too "
                       "crowded for an agent of height " + std::to_string(s.agentHeight) + " and radius " +
                       std::to_string(s.agentRadius);
        return result;
    }
    NavMeshBlobInfo info;
    info.origin[0] = bmin_[0];
    info.origin[1] = bmin_[1];
    info.origin[2] = bmin_[2];
    info.tileWidth = tileWorld_;
    info.tileDepth = tileWorld_;
    // The blob records the size of the whole grid, while result.tileCount below counts just the
    // tiles that hold polygons.
    info.maxTiles = tileCount;
    info.maxPolysPerTile = maxPolysPerTile_;
    info.agentHeight = s.agentHeight;
    info.agentRadius = s.agentRadius;
    info.agentMaxClimb = s.agentMaxClimb;
    info.cellHeight = s.cellHeight;
    result.tileCount = static_cast<int>(tiles.size());
    result.data = NavMeshBlob::Write(info, tiles);
    return result;
}

// Hands each tile the triangles whose footprint reaches into it or its border.
void TiledBuild::Bin(const std::vector<unsigned char>& areas) {
    inputs_.assign(static_cast<std::size_t>(tilesX_ * tilesZ_), {});
    // A tile's heightfield reaches this far past its edges, so a triangle near a seam must go to
    // both sides. With tiles 16 wide and a border of 1.5, a triangle from x 15 to 15.5 past the
    // origin spans 13.5 to 17 and lands in tiles 0 and 1.
    const float border = static_cast<float>(config_.borderSize) * config_.cs;
    const float* v = geometry_.vertices.data();
    for (int t = 0; t < geometry_.TriangleCount(); ++t) {
        const int* tri = geometry_.indices.data() + t * 3;
        float minX = v[tri[0] * 3], maxX = minX, minZ = v[tri[0] * 3 + 2], maxZ = minZ;
        for (int k = 1; k < 3; ++k) {
            minX = std::min(minX, v[tri[k] * 3]);
            maxX = std::max(maxX, v[tri[k] * 3]);
            minZ = std::min(minZ, v[tri[k] * 3 + 2]);
            maxZ = std::max(maxZ, v[tri[k] * 3 + 2]);
        }
        auto tileOf = [&](float world, float origin, int count) {
            // Clamping catches the border reaching past the grid, and geometry lying exactly on
            // its far edge: 32 / 16 gives tile 2, which becomes 1 in a grid of two.
            return std::clamp(static_cast<int>(std::floor((world - origin) / tileWorld_)), 0, count - 1);
        };
        const int x0 = tileOf(minX - border, bmin_[0], tilesX_);
        const int x1 = tileOf(maxX + border, bmin_[0], tilesX_);
        const int z0 = tileOf(minZ - border, bmin_[2], tilesZ_);
        const int z1 = tileOf(maxZ + border, bmin_[2], tilesZ_);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                TileInput& in = inputs_[static_cast<std::size_t>(z * tilesX_ + x)];
                in.triangles.insert(in.triangles.end(), tri, tri + 3);
                in.areas.push_back(areas[static_cast<std::size_t>(t)]);
            }
        }
    }
}

// One span per covered column from the bottom to the top of each solid; it merges with the surfaces
// rasterized there, so the floor inside vanishes while a walkable roof keeps its top.
void TiledBuild::FillSolids(rcHeightfield& hf, BuildContext& ctx) const {
    for (const NavSolid& v : geometry_.solids) {
        // Columns are clipped to this tile's heightfield, border included. The end is exclusive
        // before the - 1: with cells of 0.25, a box from 1.0 to 2.0 past the corner covers columns
        // 4 to 7. A box that misses the tile ends up with x0 above x1 or z0 above z1 and is
        // skipped.
        const int x0 = std::max(0, static_cast<int>(std::floor((v.min.x - hf.bmin[0]) / hf.cs)));
        const int x1 = std::min(hf.width - 1, static_cast<int>(std::ceil((v.max.x - hf.bmin[0]) / hf.cs)) - 1);
        const int z0 = std::max(0, static_cast<int>(std::floor((v.min.z - hf.bmin[2]) / hf.cs)));
        const int z1 = std::min(hf.height - 1, static_cast<int>(std::ceil((v.max.z - hf.bmin[2]) / hf.cs)) - 1);
        if (x0 > x1 || z0 > z1) continue;
        const float spanMax = static_cast<float>(RC_SPAN_MAX_HEIGHT);
        // Clamped while still a float, since a span stores its heights in few bits and a larger
        // value would not survive the cast.
        const float lo = std::clamp(std::floor((v.min.y - hf.bmin[1]) / hf.ch), 0.0f, spanMax);
        const float hi = std::clamp(std::ceil((v.max.y - hf.bmin[1]) / hf.ch), 0.0f, spanMax);
        if (hi <= lo) continue;
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                // Where tops lie within walkableClimb of each other, the merge keeps the higher
                // area value, which is how a walkable roof wins over the solid's RC_NULL_AREA.
                rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(lo), static_cast<unsigned short>(hi),
                          RC_NULL_AREA, config_.walkableClimb);
            }
        }
    }
}

// Takes one tile through the whole Recast chain and packs it for Detour. Failures come back in the
// error field; a tile with nothing walkable comes back with data and error both empty, and Run
// leaves it out.
TileOutput TiledBuild::BuildTile(int tx, int tz, BuildContext& ctx) const {
    TileOutput out;
    const TileInput& in = inputs_[static_cast<std::size_t>(tz * tilesX_ + tx)];
    if (in.areas.empty()) {
        return out;
    }
    rcConfig c = config_;
    const float border = static_cast<float>(c.borderSize) * c.cs;
    // The box is grown by the border sideways only; vertically each tile uses the full range of
    // the geometry, so heights are quantised alike on both sides of a seam.
    c.bmin[0] = bmin_[0] + static_cast<float>(tx) * tileWorld_ - border;
    c.bmin[1] = bmin_[1];
    c.bmin[2] = bmin_[2] + static_cast<float>(tz) * tileWorld_ - border;
    c.bmax[0] = bmin_[0] + static_cast<float>(tx + 1) * tileWorld_ + border;
    c.bmax[1] = bmax_[1];
    c.bmax[2] = bmin_[2] + static_cast<float>(tz + 1) * tileWorld_ + border;
    // The context is reused from tile to tile, so an old message must not be attached to this
    // tile's failure.
    ctx.lastError.clear();
    auto fail = [&](const char* step) {
        out.error = std::string(step) + (ctx.lastError.empty() ? "" : ": " + ctx.lastError);
        return out;
    };

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch)) {
        return fail("could not create the heightfield");
    }
    if (!rcRasterizeTriangles(&ctx, geometry_.vertices.data(), geometry_.VertexCount(), in.triangles.data(),
                              in.areas.data(), static_cast<int>(in.areas.size()), *solid, c.walkableClimb)) {
        return fail("could not rasterize the triangles");
    }
    // Has to come before the filters, so that ledges and headroom are judged with the solids in
    // place.
    FillSolids(*solid, ctx);
    // The order matters: this filter can make spans walkable, such as low kerbs, and the two after
    // it take away spans at ledges or without headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, c.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, c.walkableHeight, c.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, c.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, c.walkableHeight, c.walkableClimb, *solid, *chf)) {
        return fail("could not build the compact heightfield");
    }
    // The compact heightfield holds what the remaining steps need, so the larger one is released
    // early; several workers hold such grids at the same time.
    solid.reset();
    // Pulls the walkable area back from walls by the agent's radius, so that a path can treat the
    // agent as a point. It must precede the distance field and regions, which are built from what
    // is left.
    if (!rcErodeWalkableArea(&ctx, c.walkableRadius, *chf)) {
        return fail("could not erode the walkable area");
    }
    if (!rcBuildDistanceField(&ctx, *chf)) {
        return fail("could not build the distance field");
    }
    if (!rcBuildRegions(&ctx, *chf, c.borderSize, c.minRegionArea, c.mergeRegionArea)) {
        return fail("could not build regions");
    }
    std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, c.maxSimplificationError, c.maxEdgeLen, *contours)) {
        return fail("could not build contours");
    }
    if (contours->nconts == 0) {
        return out;
    }
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> mesh(rcAllocPolyMesh());
    if (!mesh || !rcBuildPolyMesh(&ctx, *contours, c.maxVertsPerPoly, *mesh)) {
        return fail("could not build the polygon mesh");
    }
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> detail(rcAllocPolyMeshDetail());
    if (!detail ||
        !rcBuildPolyMeshDetail(&ctx, *mesh, *chf, c.detailSampleDist, c.detailSampleMaxError, *detail)) {
        return fail("could not build the detail mesh");
    }
    if (mesh->npolys == 0) {
        return out;
    }
    // Vertex indices are 16 bits wide and 0xffff marks an unused polygon corner, so that value
    // cannot be a real index.
    if (mesh->nverts >= 0xffff) {
        out.error = "tile has too many vertices; lower tileSize";
        return out;
    }
    // A polygon index beyond this would not fit the bits Run left for it in a Detour reference.
    if (mesh->npolys > maxPolysPerTile_) {
        out.error = "tile has " + std::to_string(mesh->npolys) + " polygons, more than " +
                    std::to_string(maxPolysPerTile_) + "; lower tileSize";
        return out;
    }
    for (int i = 0; i < mesh->npolys; ++i) {
        // Detour's default query filter skips polygons whose flags are 0, so without this step no
        // path could use the mesh.
        mesh->flags[i] = mesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
    }

    dtNavMeshCreateParams params;
    // Fields not set below stay zero, which among others means no off-mesh connections.
    std::memset(&params, 0, sizeof params);
    params.verts = mesh->verts;
    params.vertCount = mesh->nverts;
    params.polys = mesh->polys;
    params.polyAreas = mesh->areas;
    params.polyFlags = mesh->flags;
    params.polyCount = mesh->npolys;
    params.nvp = mesh->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // These three are in world units, unlike the voxel counts of the same names in the config.
    params.walkableHeight = settings_.agentHeight;
    params.walkableRadius = settings_.agentRadius;
    params.walkableClimb = settings_.agentMaxClimb;
    params.tileX = tx;
    // Detour calls the second grid axis y; in the world it is z.
    params.tileY = tz;
    params.tileLayer = 0;
    // Recast puts a surface at the top of its voxel, one cell height above a floor lying on a voxel
    // boundary; lower the tile by that cell so agents stand on the geometry rather than above it.
    rcVcopy(params.bmin, mesh->bmin);
    rcVcopy(params.bmax, mesh->bmax);
    params.bmin[1] -= c.ch;
    params.bmax[1] -= c.ch;
    // Detail vertices are world positions and need their own shift, whereas the polygon vertices
    // are voxel offsets from bmin and moved along with it.
    for (int i = 0; i < detail->nverts; ++i) detail->verts[i * 3 + 1] -= c.ch;
    params.cs = c.cs;
    params.ch = c.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        out.error = "Detour could not pack the tile";
        return out;
    }
    // Detour allocated the buffer, so it is copied out and handed back with dtFree rather than
    // delete.
    out.data.assign(data, data + size);
    out.polygons = mesh->npolys;
    dtFree(data);
    return out;
}

}  // namespace

// Checks settings first and geometry second, since Run divides by the cell sizes and indexes the
// vertices without checking either again.
NavBuildResult NavMeshBuilder::Build(const NavGeometry& geometry, const NavBuildSettings& settings,
                                     const Progress& progress) {
    NavBuildResult result;
    if (std::string bad = settings.Validate(); !bad.empty()) {
        result.error = "navmesh build settings: " + bad;
        return result;
    }
    if (std::string bad = CheckGeometry(geometry); !bad.empty()) {
        result.error = bad;
        return result;
    }
    try {
        TiledBuild build(geometry, settings, progress);
        result = build.Run();
    } catch (const std::bad_alloc&) {
        // Reached when memory runs out in Run's own steps, such as binning; inside a tile the
        // worker catches it and it comes back as that tile's error. The reset drops anything half
        // filled.
        result = {};
        result.error = "navmesh build ran out of memory";
    }
    if (!result.Ok()) {
        result.data.clear();
    }
    return result;
}

}  // namespace ms
