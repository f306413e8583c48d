/*
 * Turns a navmesh blob into a live Detour mesh with a query object, then answers nearest-point,
 * on-mesh and path questions from it. FromData validates the blob, sizes the grid, adds the tiles
 * and sets up the query last; a failure on the way returns null with a reason. The point lookups
 * and both ends of FindPath go through NearestPoly, where non-finite input is turned away and 0
 * means nothing was found. Queries share one dtNavMeshQuery, which keeps its search state inside,
 * so they must not run at the same time on several threads.
 */
#include "platform/navigation/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourStatus.h>

#include <cmath>
#include <cstring>

#include "platform/navigation/NavMeshBlob.h"

namespace ms {
namespace {

// Bounds the search nodes of one path query; when they run out, Detour returns the best partial
// path so far.
constexpr int kQueryNodes = 8192;
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 1024;
// How far off a polygon, sideways, a point may be and still count as on it.
constexpr float kOnMeshSideTolerance = 0.05f;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Smallest number of bits whose power of two is at least v: 1 gives 0, 5 gives 3, 128 gives 7.
// Callers pass positive ints, so the shift stays within 31.
int BitsFor(unsigned v) {
    int bits = 0;
    while ((1u << bits) < v) ++bits;
    return bits;
}

}  // namespace

// Zero for a path with fewer than two corners, since the loop starts at the second.
float NavPath::Length() const {
    float total = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) total += Distance(corners[i - 1], corners[i]);
    return total;
}

std::unique_ptr<NavMesh> NavMesh::FromData(std::span<const std::uint8_t> data, std::string& error) {
    NavMeshBlobInfo info;
    std::vector<std::span<const std::uint8_t>> tiles;
    // The spans in `tiles` point into `data`; nothing is copied until the tiles are handed to
    // Detour below.
    error = NavMeshBlob::Read(data, info, tiles);
    if (!error.empty()) {
        return nullptr;
    }
    // Tile and polygon ids share a 32-bit reference with a salt of at least 10 bits.
    const int tileBits = BitsFor(static_cast<unsigned>(info.maxTiles));
    const int polyBits = BitsFor(static_cast<unsigned>(info.maxPolysPerTile));
    // 32 bits less the 10 for the salt leaves 22. 4096 tiles (12 bits) with 1024 polygons each (10
    // bits) just fit; a 4097th tile would need 13 bits and is refused.
    if (tileBits + polyBits > 22) {
        error = "navmesh grid is too large for 32-bit polygon references";
        return nullptr;
    }

    // Owned from here on, so the early returns below free whatever was already allocated through
    // the destructor.
    std::unique_ptr<NavMesh> nav(new NavMesh());
    nav->agentHeight_ = info.agentHeight;
    nav->agentRadius_ = info.agentRadius;
    nav->agentMaxClimb_ = info.agentMaxClimb;
    nav->cellHeight_ = info.cellHeight;
    nav->mesh_ = dtAllocNavMesh();
    nav->query_ = dtAllocNavMeshQuery();
    if (!nav->mesh_ || !nav->query_) {
        error = "out of memory for the navmesh";
        return nullptr;
    }
    dtNavMeshParams params{};
    std::memcpy(params.orig, info.origin, sizeof params.orig);
    params.tileWidth = info.tileWidth;
    // Detour's tile height is the size along z, not a vertical extent.
    params.tileHeight = info.tileDepth;
    params.maxTiles = info.maxTiles;
    params.maxPolys = info.maxPolysPerTile;
    if (dtStatusFailed(nav->mesh_->init(&params))) {
        error = "Detour refused the navmesh grid";
        return nullptr;
    }
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        dtMeshHeader header;
        std::memcpy(&header, tiles[i].data(), sizeof header);
        // A polygon index too large for its bits would run into the tile bits of a reference.
        if (header.polyCount > info.maxPolysPerTile) {
            error = "navmesh tile " + std::to_string(i) + " has more polygons than the grid allows";
            return nullptr;
        }
        // Detour keeps and frees the tile memory, and wants it from its own allocator.
        auto* copy = static_cast<unsigned char*>(dtAlloc(tiles[i].size(), DT_ALLOC_PERM));
        if (!copy) {
            error = "out of memory for navmesh tile " + std::to_string(i);
            return nullptr;
        }
        std::memcpy(copy, tiles[i].data(), tiles[i].size());
        // With DT_TILE_FREE_DATA the mesh owns the copy once addTile succeeds. On failure it is
        // still ours, hence the dtFree below.
        const dtStatus status =
            nav->mesh_->addTile(copy, static_cast<int>(tiles[i].size()), DT_TILE_FREE_DATA, 0, nullptr);
        if (dtStatusFailed(status)) {
            dtFree(copy);
            error = "Detour refused navmesh tile " + std::to_string(i) +
                    ((status & DT_ALREADY_OCCUPIED) ? " (its cell is already taken)" : "");
            return nullptr;
        }
    }
    if (dtStatusFailed(nav->query_->init(nav->mesh_, kQueryNodes))) {
        error = "Detour could not set up the navmesh query";
        return nullptr;
    }
    return nav;
}

NavMesh::~NavMesh() {
    // The query points into the mesh, so it goes first. Both calls accept null, which is what a
    // load that failed early leaves behind.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

// Returns 0 and leaves `nearest` untouched on failure, so callers must test the reference before
// using the point.
dtPolyRef NavMesh::NearestPoly(const Vec3& point, const Vec3& halfExtents, Vec3* nearest) const {
    if (!Finite(point) || !Finite(halfExtents)) {
        return 0;
    }
    const float center[3] = {point.x, point.y, point.z};
    const float extents[3] = {std::abs(halfExtents.x), std::abs(halfExtents.y), std::abs(halfExtents.z)};
    dtPolyRef ref = 0;
    float found[3] = {0, 0, 0};
    // Detour reports success even when no polygon is in the box, so the reference is tested as
    // well as the status.
    if (dtStatusFailed(query_->findNearestPoly(center, extents, &filter_, &ref, found)) || ref == 0) {
        return 0;
    }
    if (nearest) {
        *nearest = {found[0], found[1], found[2]};
    }
    return ref;
}

std::optional<Vec3> NavMesh::FindNearest(const Vec3& point, const Vec3& halfExtents) const {
    Vec3 nearest;
    if (NearestPoly(point, halfExtents, &nearest) == 0) {
        return std::nullopt;
    }
    return nearest;
}

std::optional<Vec3> NavMesh::SamplePosition(const Vec3& point, float maxDistance) const {
    // Written as a negation so that NaN is refused along with negative distances.
    if (!(maxDistance >= 0) || !std::isfinite(maxDistance)) {
        return std::nullopt;
    }
    const auto nearest = FindNearest(point, {maxDistance, maxDistance, maxDistance});
    // The search box reaches farther at its corners than the distance allows: with maxDistance 1,
    // a point 0.9 away on both x and z lies inside the box but is 1.27 away.
    if (!nearest || Distance(*nearest, point) > maxDistance) {
        return std::nullopt;
    }
    return nearest;
}

bool NavMesh::IsOnMesh(const Vec3& point) const {
    const float vertical = agentMaxClimb_ + cellHeight_;
    const auto nearest = FindNearest(point, {kOnMeshSideTolerance, vertical, kOnMeshSideTolerance});
    if (!nearest) {
        return false;
    }
    const float dx = nearest->x - point.x;
    const float dz = nearest->z - point.z;
    // Detour picks polygons by their bounding boxes, so the nearest point can lie outside the
    // search box; both limits are therefore checked again.
    return dx * dx + dz * dz <= kOnMeshSideTolerance * kOnMeshSideTolerance &&
           std::abs(nearest->y - point.y) <= vertical;
}

// Snaps both ends to the mesh, finds the corridor of polygons between them, then pulls it straight
// into corners. An end may be up to 2 off sideways or an agent's height off vertically and still
// snap; the path then starts or ends at the snapped point.
NavPath NavMesh::FindPath(const Vec3& from, const Vec3& to) const {
    NavPath path;
    const Vec3 extents{2.0f, agentHeight_, 2.0f};
    Vec3 start;
    Vec3 end;
    const dtPolyRef startRef = NearestPoly(from, extents, &start);
    const dtPolyRef endRef = NearestPoly(to, extents, &end);
    if (startRef == 0 || endRef == 0) {
        return path;
    }
    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int polyCount = 0;
    const float s[3] = {start.x, start.y, start.z};
    const float e[3] = {end.x, end.y, end.z};
    const dtStatus status =
        query_->findPath(startRef, endRef, s, e, &filter_, polys.data(), &polyCount, kMaxPathPolys);
    if (dtStatusFailed(status) || polyCount == 0) {
        return path;
    }
    float target[3] = {e[0], e[1], e[2]};
    // This happens when the end cannot be reached, and also when the corridor is cut at
    // kMaxPathPolys.
    if (polys[polyCount - 1] != endRef) {
        // Partial: head for the closest point of the last polygon reached.
        query_->closestPointOnPoly(polys[polyCount - 1], e, target, nullptr);
    }
    std::vector<float> corners(kMaxCorners * 3);
    int cornerCount = 0;
    if (dtStatusFailed(query_->findStraightPath(s, target, polys.data(), polyCount, corners.data(), nullptr,
                                                nullptr, &cornerCount, kMaxCorners))) {
        return path;
    }
    path.corners.reserve(static_cast<std::size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i) {
        path.corners.push_back({corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]});
    }
    path.complete = polys[polyCount - 1] == endRef && !dtStatusDetail(status, DT_PARTIAL_RESULT);
    return path;
}

int NavMesh::TileCount() const {
    int count = 0;
    // The pointer to const selects Detour's public getTile; the overload for a non-const mesh is
    // private. Slots without a header hold no tile.
    const dtNavMesh* mesh = mesh_;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (tile && tile->header) ++count;
    }
    return count;
}

// Counts off-mesh connections too, since Detour stores them as polygons in polyCount.
int NavMesh::PolygonCount() const {
    int count = 0;
    const dtNavMesh* mesh = mesh_;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (tile && tile->header) count += tile->header->polyCount;
    }
    return count;
}

}  // namespace ms
