#include "platform/animationcomp/AnimationSystem.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/animationcomp/Animator.h"

namespace ms {

AnimationSystem::AnimationSystem() = default;

AnimationSystem::~AnimationSystem() {
    // Animators may outlive the system (a test's scene often does): they must stop pointing at it.
    for (Animator* a : live_) {
        if (a) {
            a->system_ = nullptr;
            a->systemSlot_ = -1;
        }
    }
}

AnimationSystem* AnimationSystem::Current() {
    return Engine::HasCurrent() ? Engine::Current().Services().Find<AnimationSystem>() : nullptr;
}

void AnimationSystem::Join(Animator& animator) {
    if (animator.system_) return;
    animator.system_ = this;
    animator.systemSlot_ = static_cast<int>(live_.size());
    live_.push_back(&animator);
}

void AnimationSystem::Leave(Animator& animator) {
    if (animator.system_ != this) return;
    live_[static_cast<std::size_t>(animator.systemSlot_)] = nullptr;
    ++holes_;
    animator.system_ = nullptr;
    animator.systemSlot_ = -1;
    if (!animating_) Compact();
}

void AnimationSystem::Compact() {
    if (holes_ == 0) return;
    std::size_t out = 0;
    for (Animator* a : live_) {
        if (!a) continue;
        a->systemSlot_ = static_cast<int>(out);
        live_[out++] = a;
    }
    live_.resize(out);
    holes_ = 0;
}

void AnimationSystem::Animate(float deltaTime) {
    if (!(deltaTime > 0)) return;
    animating_ = true;
    // Index loop up to the size at the start: handlers may enable (append) or disable (clear) others.
    const std::size_t count = live_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (Animator* a = live_[i]) a->Tick(deltaTime);
    }
    animating_ = false;
    Compact();
}

void AnimationSystem::ReportUnhandledEvent(std::string_view function, std::string_view objectName) {
    // Once per event name, whatever object plays it: clips are shared by many objects.
    if (unhandled_.contains(function)) return;
    unhandled_.emplace(function);
    Log::Diagnostic("AnimationEvent '" + std::string(function) + "' on '" + std::string(objectName) +
                    "' has no receiver");
}

}  // namespace ms
