#pragma once

#include <cstdint>
#include <functional>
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
    // Told the fraction of the tiles built so far, after each tile; called from the worker threads,
    // possibly at once and out of order, so a receiver keeps the largest value it has seen.
    using Progress = std::function<void(float)>;

    static NavBuildResult Build(const NavGeometry& geometry, const NavBuildSettings& settings,
                                const Progress& progress = {});
};

}  // namespace ms
