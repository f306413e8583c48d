#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

class MeshRenderer;

// Makes a body that is hit glow for a moment: Flash lights every MeshRenderer on and below the
// object with `color` x `strength`, fading out over `duration` seconds. With a `screenTint` alpha
// above 0 (the player's body) the screen flashes too, by the share of `fullAt` the damage is.
class HitFlash : public Component {
    MS_COMPONENT(HitFlash, Component)
public:
    static void Bind(TypeBuilder<HitFlash>& t);

    // `damage` only scales the screen's flash.
    void Flash(float damage);
    // Flashes `body`, giving it the default HitFlash at its first hit; a player's default also
    // reddens the screen. Bodies with their own HitFlash from data keep its look.
    static void OnBody(GameObject& body, float damage, bool player);
    void Update() override;
    void OnDisable() override;

    Color color{1.0f, 0.9f, 0.8f, 1};
    float strength = 0.9f;
    float duration = 0.12f;
    Color screenTint{0.8f, 0.0f, 0.0f, 0.0f};
    float screenFade = 0.4f;
    float fullAt = 25.0f;  // damage that gives the full screen tint
    float left = 0;        // seconds of glow left

private:
    void Glow(float k);
    std::vector<Ref<MeshRenderer>> renderers_;  // gathered at the first flash, reused
};

}  // namespace ms
