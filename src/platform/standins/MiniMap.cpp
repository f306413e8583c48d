/*
 * Computes what a minimap panel needs from the target's transform and the shared icon list. Icons
 * runs BlipOf over that list, and BlipOf measures from Centre; nothing is cached, so results
 * follow the objects' present positions.
 */
#include "platform/standins/MiniMap.h"

#include "platform/core/Bind.h"
#include "platform/standins/MiniMapIcon.h"

namespace ms {

void MiniMap::Bind(TypeBuilder<MiniMap>& t) { t.Field("target", &MiniMap::target).Field("range", &MiniMap::range); }

Vec3 MiniMap::Centre() const {
    const Transform* t = target.Get();
    return t ? t->position() : Vec3::Zero();
}

float MiniMap::TargetYaw() const {
    const Transform* t = target.Get();
    return t ? t->eulerAngles().y : 0.0f;
}

MiniMapBlip MiniMap::BlipOf(const MiniMapIcon& icon) const {
    MiniMapBlip b;
    b.icon = &icon;
    b.offset = icon.transform().position() - Centre();
    // Squared lengths avoid a root, and the edge counts as inside: an offset of x 30, z 40 with
    // range 50 compares 2500 to 2500. Icons out of range are still returned, just flagged.
    b.inRange = b.offset.x * b.offset.x + b.offset.z * b.offset.z <= range * range;
    b.color = icon.color;
    b.sprite = icon.sprite.Get();
    b.size = icon.size;
    return b;
}

std::vector<MiniMapBlip> MiniMap::Icons() const {
    std::vector<MiniMapBlip> out;
    out.reserve(MiniMapIcon::Listed().size());
    for (const MiniMapIcon* icon : MiniMapIcon::Listed()) out.push_back(BlipOf(*icon));
    return out;
}

}  // namespace ms
