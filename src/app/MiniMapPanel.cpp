#include "app/MiniMapPanel.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/MiniMapBackdrop.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/standins/MiniMap.h"
#include "platform/standins/MiniMapIcon.h"
#include "platform/view/HudLayout.h"

namespace ms {
namespace {

constexpr Color kPanelBack{0.05f, 0.08f, 0.1f, 0.55f};
constexpr Color kRim{0.85f, 0.9f, 0.95f, 0.8f};

HudQuad Disc(const UiRect& r, const Color& c, const Component& panel) {
    HudQuad q;
    q.rect = r;
    q.color = c;
    q.fill = gfx::FillMode::Ellipse;
    q.source = &panel;
    return q;
}

}  // namespace

void MiniMapPanel::Draw(const MiniMap& map, const UiRect& rect, float scale, std::vector<HudQuad>& out) {
    const Component& panel = map;
    // A round map in the middle of the panel, inside a thin rim: `range` reaches from its centre
    // to the rim.
    const float cx = rect.x + rect.w * 0.5f, cy = rect.y + rect.h * 0.5f;
    const float outer = std::min(rect.w, rect.h) * 0.5f;
    const float half = std::max(outer - std::max(1.5f, 2.0f * scale), outer * 0.5f);
    out.push_back(Disc({cx - outer, cy - outer, 2 * outer, 2 * outer}, kRim, panel));
    const UiRect disc{cx - half, cy - half, 2 * half, 2 * half};
    out.push_back(Disc(disc, kPanelBack, panel));

    // The picture of the map drawn last is made again when a map of another scene shows.
    if (map_ != map.Id()) {
        const Scene* scene = map.gameObject().scene();
        backdrop_ = scene ? MiniMapBackdrop::FromScene(*scene) : MiniMapBackdrop();
        map_ = map.Id();
    }

    // Heading up: the map turns with its target, so the target's forward is always up.
    const float yaw = map.TargetYaw() * kDeg2Rad;
    const float c = std::cos(yaw), s = std::sin(yaw);
    const float range = std::max(map.range, 1.0f);
    if (!backdrop_.Empty()) {
        HudQuad q = Disc(disc, {1, 1, 1, 1}, panel);
        q.kind = HudQuad::Kind::Picture;
        q.picture = &backdrop_.Image();
        q.pictureSerial = backdrop_.Serial();
        // The ground under each corner of the disc's square, clockwise from the top left.
        const Vec3 centre = map.Centre();
        static constexpr float kRight[4] = {-1, 1, 1, -1};
        static constexpr float kAhead[4] = {1, 1, -1, -1};
        for (int i = 0; i < 4; ++i) {
            const float right = kRight[i] * range, ahead = kAhead[i] * range;
            q.uv.u[i] = backdrop_.U(centre.x + right * c + ahead * s);
            q.uv.v[i] = backdrop_.V(centre.z - right * s + ahead * c);
        }
        out.push_back(q);
    }

    for (const MiniMapIcon* icon : MiniMapIcon::Listed()) {
        const MiniMapBlip blip = map.BlipOf(*icon);
        if (!blip.inRange) continue;
        const float right = blip.offset.x * c - blip.offset.z * s;
        const float ahead = blip.offset.x * s + blip.offset.z * c;
        const float size = std::max(4.0f, 8.0f * blip.size * scale);
        HudQuad dot;
        dot.kind = blip.sprite ? HudQuad::Kind::Sprite : HudQuad::Kind::Rect;
        dot.sprite = blip.sprite;
        dot.color = blip.color;
        dot.rect = {cx + right / range * half - size * 0.5f, cy - ahead / range * half - size * 0.5f, size, size};
        dot.source = &panel;
        out.push_back(dot);
    }
}

void InstallMiniMapPanel() {
    auto drawer = std::make_shared<MiniMapPanel>();
    HudLayout::SetPanelDrawer(MiniMap::StaticType(),
                              [drawer](const Component& panel, const UiRect& rect, float scale, std::vector<HudQuad>& out) {
                                  drawer->Draw(static_cast<const MiniMap&>(panel), rect, scale, out);
                              });
}

}  // namespace ms
