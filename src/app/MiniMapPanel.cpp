#include "app/MiniMapPanel.h"

#include <algorithm>
#include <cmath>

#include "platform/standins/MiniMap.h"
#include "platform/standins/MiniMapIcon.h"
#include "platform/view/HudLayout.h"

namespace ms {
namespace {

void DrawMiniMap(const Component& panel, const UiRect& rect, float scale, std::vector<HudQuad>& out) {
    const auto& map = static_cast<const MiniMap&>(panel);
    HudQuad back;
    back.rect = rect;
    back.color = {0.05f, 0.08f, 0.1f, 0.55f};
    back.source = &panel;
    out.push_back(back);

    // The map turns with its target, so the target's forward is always up.
    const float yaw = map.TargetYaw() * kDeg2Rad;
    const float c = std::cos(yaw), s = std::sin(yaw);
    const float range = std::max(map.range, 1.0f);
    const float cx = rect.x + rect.w * 0.5f, cy = rect.y + rect.h * 0.5f;
    const float half = std::min(rect.w, rect.h) * 0.5f;
    for (const MiniMapBlip& blip : map.Icons()) {
        if (!blip.inRange) continue;
        const float right = blip.offset.x * c - blip.offset.z * s;
        const float ahead = blip.offset.x * s + blip.offset.z * c;
        const float size = std::max(3.0f, 6.0f * blip.size * scale);
        HudQuad dot;
        dot.kind = blip.sprite ? HudQuad::Kind::Sprite : HudQuad::Kind::Rect;
        dot.sprite = blip.sprite;
        dot.color = blip.color;
        dot.rect = {cx + right / range * half - size * 0.5f, cy - ahead / range * half - size * 0.5f, size, size};
        dot.source = &panel;
        out.push_back(dot);
    }
}

}  // namespace

void InstallMiniMapPanel() { HudLayout::SetPanelDrawer(MiniMap::StaticType(), DrawMiniMap); }

}  // namespace ms
