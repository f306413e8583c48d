#pragma once

#include <string>

namespace ms {

// Recast voxelisation and agent limits. Defaults suit a city of human-sized agents, 1 unit = 1 metre.
struct NavBuildSettings {
    float cellSize = 0.3f;      // horizontal voxel size
    float cellHeight = 0.2f;    // vertical voxel size
    float agentHeight = 2.0f;
    float agentRadius = 0.5f;
    float agentMaxClimb = 0.4f;  // highest step an agent walks up
    float agentMaxSlope = 45.0f;  // degrees
    int regionMinSize = 8;       // side in cells of the smallest island kept
    int regionMergeSize = 20;    // side in cells below which regions merge into neighbours
    float edgeMaxLength = 12.0f;  // metres
    float edgeMaxError = 1.3f;    // cells
    int vertsPerPoly = 6;
    float detailSampleDistance = 6.0f;  // cells; below 0.9 disables detail sampling
    float detailSampleMaxError = 1.0f;  // cell heights
    int tileSize = 128;          // cells per tile side
    int threads = 0;             // build threads; 0 = one per core. Does not change the result.

    // Empty when usable; otherwise names the first bad field.
    std::string Validate() const;
};

}  // namespace ms
