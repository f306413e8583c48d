#pragma once

namespace ms {

// Teaches the HUD to draw MiniMap panels: a round map in the panel, centred on the map's target and
// turned with it (heading up), showing the district's streets and blocks (baked once per scene from
// its static geometry) and a dot for each icon in range, under a rim.
void InstallMiniMapPanel();

}  // namespace ms
