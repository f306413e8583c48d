#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Asset.h"

namespace ms {

// An animator controller (data/animators/NAME.json) as a named asset that components can point at.
class AnimatorControllerAsset : public Asset {
public:
    static constexpr AssetKind kAssetKind = AssetKind::AnimatorController;

    AnimatorControllerAsset(std::string name, std::unique_ptr<AnimatorController> controller);
    const AnimatorController& controller() const { return *controller_; }
    // A reloaded file: animators playing this asset start a fresh run of the new controller on their
    // next step. The old one is kept, so a run state made from it stays valid until then.
    void Replace(std::unique_ptr<AnimatorController> controller);

private:
    std::unique_ptr<AnimatorController> controller_;
    std::vector<std::unique_ptr<AnimatorController>> retired_;
};

}  // namespace ms
