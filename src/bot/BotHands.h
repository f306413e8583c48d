#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace ms {

class Button;
class Scene;

// The autoplayer's fingers: the on-screen joystick (the input layer's axes), the input layer's fire
// button and the HUD buttons, pressed only when a finger could press them.
class BotHands {
public:
    explicit BotHands(std::string fireInput = "FireBullets") : fireInput_(std::move(fireInput)) {}

    // Pushes the stick so that the walking controller heads along the flat world direction `move`
    // (its length is the deflection, at most 1), given the camera's flat forward.
    void Move(const Vec3& move, const Vec3& cameraForward);
    void Stop();

    // Holds or lets go of fire: the input-layer button, and the hold-to-fire HUD button at
    // `buttonPath` (pressed while held, released when let go or when it goes away).
    void HoldFire(const Scene& scene, const std::string& buttonPath, bool held);
    bool FireHeld() const { return fireHeld_; }

    // Taps the button at `path` if it can be pressed now; true when it was.
    bool Tap(const Scene& scene, const std::string& path);

    // Lets go of everything (the run ends or the scene changes).
    void ReleaseAll();

private:
    std::string fireInput_;
    Ref<Button> fireButton_;
    bool fireHeld_ = false;
};

}  // namespace ms
