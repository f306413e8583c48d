/*
 * Owns the controller in use and moves each replaced one to a list that is emptied only with the
 * asset itself.
 */
#include "platform/scene/AnimatorControllerAsset.h"

namespace ms {

AnimatorControllerAsset::AnimatorControllerAsset(std::string name, std::unique_ptr<AnimatorController> controller)
    : Asset(kAssetKind, std::move(name)), controller_(std::move(controller)) {}

void AnimatorControllerAsset::Replace(std::unique_ptr<AnimatorController> controller) {
    retired_.push_back(std::move(controller_));
    controller_ = std::move(controller);
}

}  // namespace ms
