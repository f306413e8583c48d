#pragma once

#include <vector>

#include "platform/core/AssetTypes.h"
#include "platform/core/Component.h"

namespace ms {

// Marks its object on the minimap. A live icon is listed by every MiniMap; it joins the list in its
// enable hook and leaves in its disable and removal hooks.
class MiniMapIcon : public Component {
    MS_COMPONENT(MiniMapIcon, Component)
public:
    static void Bind(TypeBuilder<MiniMapIcon>& t);

    Color color{1, 1, 1, 1};
    AssetRef<Sprite> sprite;
    float size = 1.0f;  // relative to the minimap's default icon size

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Takes the icon off the map now (a later enable does not bring it back) and removes the
    // component at the end of the frame.
    void Remove();
    bool IsRemoved() const { return removed_; }
    bool IsListed() const { return slot_ >= 0; }

    // Every listed icon, in the order they joined.
    static const std::vector<MiniMapIcon*>& Listed();

private:
    void Join();
    void Leave();

    int slot_ = -1;
    bool removed_ = false;
};

}  // namespace ms
