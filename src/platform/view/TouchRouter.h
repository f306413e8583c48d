#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/render/Finger.h"
#include "platform/view/HudLayout.h"

namespace ms {

// Hands fingers (screen pixels) to the HUD widgets they touch. A finger belongs to the topmost
// object it touched down on until it lifts, and works every widget of that object at once: a Button
// that responds presses, and lifting releases and clicks when still inside; a Joystick steers; an
// InputButton holds that input button. Each finger works on its own, so one thumb can steer while
// the other fires.
class TouchRouter {
public:
    void Update(const std::vector<gfx::Finger>& fingers, const HudLayout& hud);
    // Lets go of everything held (scene change, focus loss), without clicks.
    void ReleaseAll();

    // Input-layer buttons held by fingers on InputButtons this frame.
    const std::vector<std::string>& HeldInputButtons() const { return heldInputs_; }
    std::size_t OwnedFingerCount() const { return owners_.size(); }

private:
    void Lift(Object* owner, const gfx::Finger* finger, const HudLayout& hud);
    bool Holds(ObjectId component) const;

    std::map<std::int64_t, std::vector<ObjectId>> owners_;  // finger -> the widget components it works
    std::vector<std::string> heldInputs_;
};

}  // namespace ms
