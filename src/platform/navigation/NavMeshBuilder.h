#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/navigation/NavBuildSettings.h"
#include "platform/navigation/NavGeometry.h"

namespace ms {

struct NavBuildResult {
    std::vector<std::uint8_t> data;  // navmesh blob for NavMesh::FromData; empty on failure
    std::string error;               // why the build failed; empty on success
    bool fromCache = false;
    int tileCount = 0;
    int polygonCount = 0;

    bool Ok() const { return error.empty(); }
};

// Voxelises the soup with Recast, tile by tile on worker threads, and packs the Detour tiles.
// The result depends only on the geometry and settings, not on the thread count or timing.
class NavMeshBuilder {
public:
    static NavBuildResult Build(const NavGeometry& geometry, const NavBuildSettings& settings);
};

}  // namespace ms
