#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace ms {

struct NavPath {
    std::vector<Vec3> corners;  // start, turning points, end
    bool complete = false;      // false when the end is the closest reachable point instead
    float Length() const;
};

// A loaded navmesh and a query object for it. Not copyable: crowds keep a pointer to it.
class NavMesh {
public:
    // Builds the runtime mesh from builder or cache output; null with `error` set on bad data.
    static std::unique_ptr<NavMesh> FromData(std::span<const std::uint8_t> data, std::string& error);

    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Closest point on the mesh inside the box `point` +- `halfExtents`.
    std::optional<Vec3> FindNearest(const Vec3& point, const Vec3& halfExtents) const;
    // Closest point on the mesh no farther than `maxDistance` from `point`.
    std::optional<Vec3> SamplePosition(const Vec3& point, float maxDistance) const;
    // True when `point` stands on the mesh: over a polygon and within a step of its surface.
    bool IsOnMesh(const Vec3& point) const;
    // Straight path between the mesh points nearest `from` and `to`; no corners if either is off it.
    NavPath FindPath(const Vec3& from, const Vec3& to) const;

    int TileCount() const;
    int PolygonCount() const;
    float AgentHeight() const { return agentHeight_; }
    float AgentRadius() const { return agentRadius_; }
    float AgentMaxClimb() const { return agentMaxClimb_; }

    // For the crowd and other Detour users in this module.
    dtNavMesh* Detour() const { return mesh_; }
    const dtNavMeshQuery& Query() const { return *query_; }
    dtPolyRef NearestPoly(const Vec3& point, const Vec3& halfExtents, Vec3* nearest) const;

private:
    NavMesh() = default;

    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtQueryFilter filter_;
    float agentHeight_ = 0;
    float agentRadius_ = 0;
    float agentMaxClimb_ = 0;
    float cellHeight_ = 0;
};

}  // namespace ms
