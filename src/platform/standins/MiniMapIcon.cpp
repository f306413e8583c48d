/*
 * Keeps one process-wide list of enabled icons in join order, with each listed icon remembering
 * its own index in slot_. Join and Leave are the two places that change the list, and both
 * tolerate repeated calls. They shift or grow the vector, so icons must not be enabled or disabled
 * while Listed() is being walked.
 */
#include "platform/standins/MiniMapIcon.h"

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"

namespace ms {
namespace {
std::vector<MiniMapIcon*>& Registry() {
    static std::vector<MiniMapIcon*> icons;
    return icons;
}
}  // namespace

void MiniMapIcon::Bind(TypeBuilder<MiniMapIcon>& t) {
    t.Field("color", &MiniMapIcon::color)
     .Field("sprite", &MiniMapIcon::sprite)
     .Field("size", &MiniMapIcon::size)
     .Method("Remove", &MiniMapIcon::Remove);
}

const std::vector<MiniMapIcon*>& MiniMapIcon::Listed() { return Registry(); }

void MiniMapIcon::Join() {
    if (slot_ >= 0 || removed_) return;
    slot_ = static_cast<int>(Registry().size());
    Registry().push_back(this);
}

// Swap-free erase keeps the join order, which the HUD uses to draw later icons on top.
void MiniMapIcon::Leave() {
    if (slot_ < 0) return;
    auto& icons = Registry();
    icons.erase(icons.begin() + slot_);
    // Icons behind the gap moved down by one, so their stored indices must follow: after erasing
    // slot 1 of four, old slots 2 and 3 become 1 and 2.
    for (std::size_t i = static_cast<std::size_t>(slot_); i < icons.size(); ++i) icons[i]->slot_ = static_cast<int>(i);
    slot_ = -1;
}

void MiniMapIcon::OnEnable() { Join(); }
void MiniMapIcon::OnDisable() { Leave(); }
void MiniMapIcon::OnDestroy() { Leave(); }

void MiniMapIcon::Remove() {
    Leave();
    if (removed_) return;
    removed_ = true;
    Destroy(this);
}

}  // namespace ms
