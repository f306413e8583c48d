#pragma once

namespace ms {

// Teaches the HUD to draw MiniMap panels: the area around the map's target, turned with it, with a
// dot for each icon in range.
void InstallMiniMapPanel();

}  // namespace ms
