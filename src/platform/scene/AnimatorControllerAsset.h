#pragma once

#include <memory>
#include <string>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Asset.h"

namespace ms {

// An animator controller (data/animators/NAME.json) as a named asset that components can point at.
class AnimatorControllerAsset : public Asset {
public:
    static constexpr AssetKind kAssetKind = AssetKind::AnimatorController;

    AnimatorControllerAsset(std::string name, std::unique_ptr<AnimatorController> controller);
    const AnimatorController& controller() const { return *controller_; }

private:
    std::unique_ptr<AnimatorController> controller_;
};

}  // namespace ms
