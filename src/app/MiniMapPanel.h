#pragma once

#include <vector>

#include "app/MiniMapBackdrop.h"
#include "platform/core/Object.h"
#include "platform/ui/UiRect.h"

namespace ms {

class MiniMap;
struct HudQuad;

// How the HUD draws a MiniMap panel: a round map in the panel, centred on the map's target and
// turned with it (heading up), showing the district's streets and blocks and a dot for each icon in
// range, inside a thin rim. The district is baked on the first draw of a map and kept while that
// map lasts (one scene); after that a draw adds a few quads and allocates nothing.
class MiniMapPanel {
public:
    void Draw(const MiniMap& map, const UiRect& rect, float scale, std::vector<HudQuad>& out);
    const MiniMapBackdrop& Backdrop() const { return backdrop_; }

private:
    ObjectId map_;
    MiniMapBackdrop backdrop_;
};

// Teaches the HUD to draw MiniMap panels through one MiniMapPanel.
void InstallMiniMapPanel();

}  // namespace ms
