#pragma once

#include <vector>

#include "platform/core/AssetTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

class MiniMapIcon;

// One icon as the HUD draws it: the icon's look and where its object stands relative to the
// minimap's target, in world axes (x right, z forward; y is height and not drawn).
struct MiniMapBlip {
    const MiniMapIcon* icon = nullptr;
    Vec3 offset;
    bool inRange = false;  // within `range` of the target on the ground plane
    Color color;
    const Sprite* sprite = nullptr;
    float size = 1.0f;
};

// The minimap the HUD panel draws: centred on `target`, showing `range` world units from the centre
// to the panel's edge. With no target it centres on the world origin.
class MiniMap : public Component {
    MS_COMPONENT(MiniMap, Component)
public:
    static void Bind(TypeBuilder<MiniMap>& t);

    Ref<Transform> target;
    float range = 50.0f;

    // The centre of the map in the world.
    Vec3 Centre() const;
    // Yaw of the target in degrees (0 without one), for a map that turns with it.
    float TargetYaw() const;
    // Every live icon, in the order they joined (the target's own icon too, at offset 0).
    std::vector<MiniMapBlip> Icons() const;
    // One icon as seen from this map; with MiniMapIcon::Listed() it walks the icons without a list
    // of its own, as the per-frame drawing does.
    MiniMapBlip BlipOf(const MiniMapIcon& icon) const;
};

}  // namespace ms
