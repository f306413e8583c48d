/*
 * Tests the build settings in the order they are declared and stops at the first value out of
 * range, so several bad fields are reported one call at a time.
 */
#include "platform/navigation/NavBuildSettings.h"

#include <cmath>

namespace ms {
namespace {

// NaN fails the comparison anyway, but infinity would pass it without isfinite.
bool Positive(float v) { return std::isfinite(v) && v > 0; }
bool NonNegative(float v) { return std::isfinite(v) && v >= 0; }

}  // namespace

std::string NavBuildSettings::Validate() const {
    if (!Positive(cellSize)) return "cellSize must be > 0";
    if (!Positive(cellHeight)) return "cellHeight must be > 0";
    if (!Positive(agentHeight)) return "agentHeight must be > 0";
    if (!NonNegative(agentRadius)) return "agentRadius must be >= 0";
    if (!NonNegative(agentMaxClimb)) return "agentMaxClimb must be >= 0";
    // Negating the whole range rejects NaN as well, which a plain test for values below 0 or from
    // 90 up would let through.
    if (!(agentMaxSlope >= 0 && agentMaxSlope < 90)) return "agentMaxSlope must be in [0, 90)";
    if (regionMinSize < 0) return "regionMinSize must be >= 0";
    if (regionMergeSize < 0) return "regionMergeSize must be >= 0";
    if (!NonNegative(edgeMaxLength)) return "edgeMaxLength must be >= 0";
    if (!NonNegative(edgeMaxError)) return "edgeMaxError must be >= 0";
    // A polygon needs three corners, and Detour stores at most six.
    if (vertsPerPoly < 3 || vertsPerPoly > 6) return "vertsPerPoly must be in [3, 6]";
    if (!NonNegative(detailSampleDistance)) return "detailSampleDistance must be >= 0";
    if (!NonNegative(detailSampleMaxError)) return "detailSampleMaxError must be >= 0";
    if (tileSize < 16 || tileSize > 1024) return "tileSize must be in [16, 1024]";
    if (threads < 0) return "threads must be >= 0";
    return {};
}

}  // namespace ms
