#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"

namespace ms {

class Animator;

// Advances every live Animator in the engine's animation phase. The program makes one and adds it
// with Engine::AddSystem before loading scenes; animators join it in their enable hook and leave in
// their disable hook, so only live ones are stepped. Animators enabled during a pass (by an event
// handler) are first stepped in the next frame.
class AnimationSystem final : public EngineSystem {
public:
    AnimationSystem();
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    // The current engine's; null when it has none.
    static AnimationSystem* Current();

    SystemSlot Slot() const override { return SystemSlot::Animation; }
    void Animate(float deltaTime) override;

    std::size_t LiveCount() const { return live_.size() - holes_; }

    // One line per event name that no component of its object takes, for the whole program run.
    void ReportUnhandledEvent(std::string_view function, std::string_view objectName);

private:
    friend class Animator;

    void Join(Animator& animator);
    void Leave(Animator& animator);
    void Compact();

    std::vector<Animator*> live_;
    std::size_t holes_ = 0;
    bool animating_ = false;
    std::set<std::string, std::less<>> unhandled_;
};

}  // namespace ms
