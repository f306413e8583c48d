/*
 * Turns the bot's wishes into stick axes, an input button and presses on HUD buttons. Fire is
 * state kept between calls, the flag and the pressed button, so whoever holds it must let go
 * through HoldFire or ReleaseAll.
 */
#include "bot/BotHands.h"

#include "bot/Perception.h"
#include "platform/core/Input.h"
#include "platform/ui/Button.h"

namespace ms {

// Splits the world direction along the camera's right and forward: a move equal to cameraForward
// gives horizontal 0, vertical 1.
void BotHands::Move(const Vec3& move, const Vec3& cameraForward) {
    const Vec3 right = Cross(Vec3::Up(), cameraForward);
    Input::SetAxis("Horizontal", Dot(move, right));
    Input::SetAxis("Vertical", Dot(move, cameraForward));
}

void BotHands::Stop() {
    Input::SetAxis("Horizontal", 0);
    Input::SetAxis("Vertical", 0);
}

void BotHands::HoldFire(const Scene& scene, const std::string& buttonPath, bool held) {
    // The input button is set only on a change, while the HUD button below is checked on every
    // call.
    if (held != fireHeld_) Input::SetButton(fireInput_, held);
    fireHeld_ = held;
    Button* pressed = fireButton_.Get();
    if (held) {
        if (pressed && pressed->IsPressed()) return;
        // A button hidden under the finger lets go by itself; a shown one is pressed again.
        fireButton_ = nullptr;
        if (Button* b = Perception::PressableButton(scene, buttonPath)) {
            b->Press();
            fireButton_ = b;
        }
    } else if (pressed) {
        if (pressed->IsPressed()) pressed->Release();
        fireButton_ = nullptr;
    }
}

bool BotHands::Tap(const Scene& scene, const std::string& path) {
    Button* b = Perception::PressableButton(scene, path);
    if (!b) return false;
    b->Tap();
    return true;
}

// Needs no scene, so it also works while one unloads or at destruction.
void BotHands::ReleaseAll() {
    Stop();
    if (fireHeld_) Input::SetButton(fireInput_, false);
    fireHeld_ = false;
    if (Button* b = fireButton_.Get(); b && b->IsPressed()) b->Release();
    fireButton_ = nullptr;
}

}  // namespace ms
