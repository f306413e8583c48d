#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ms {

// What a navmesh blob carries besides its tiles: the tile grid and the agent it was built for.
struct NavMeshBlobInfo {
    float origin[3] = {0, 0, 0};
    float tileWidth = 0;
    float tileDepth = 0;
    int maxTiles = 0;
    int maxPolysPerTile = 0;
    float agentHeight = 0;
    float agentRadius = 0;
    float agentMaxClimb = 0;
    float cellHeight = 0;
};

// The navmesh data format: a small header followed by Detour tile data, one entry per built tile.
// Reading checks every size and index Detour would trust, so bad data is refused, never followed.
class NavMeshBlob {
public:
    static constexpr std::uint32_t kVersion = 1;

    static std::vector<std::uint8_t> Write(const NavMeshBlobInfo& info,
                                           const std::vector<std::vector<std::uint8_t>>& tiles);
    // On success fills `info` and `tiles` (views into `data`); otherwise returns why not.
    static std::string Read(std::span<const std::uint8_t> data, NavMeshBlobInfo& info,
                            std::vector<std::span<const std::uint8_t>>& tiles);
};

}  // namespace ms
