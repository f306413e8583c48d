#pragma once

#include <string>

#include "platform/core/Component.h"

namespace ms {

// A HUD area (its RectTransform) that holds an input-layer button, "FireBullets" or "FireMissile",
// while a finger rests on it.
class InputButton : public Component {
    MS_COMPONENT(InputButton, Component)
public:
    static void Bind(TypeBuilder<InputButton>& t);

    void OnDisable() override { held = false; }

    std::string buttonName = "FireBullets";
    bool held = false;  // a finger is on it
};

}  // namespace ms
