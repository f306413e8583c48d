#pragma once

#include "platform/core/Component.h"

namespace ms {

// A decoration that spins about its own z axis at 39 degrees per second of game time, so it stands
// still while the time scale is 0.
class MenuButtonRotate : public Component {
    MS_COMPONENT(MenuButtonRotate, Component)
public:
    static void Bind(TypeBuilder<MenuButtonRotate>&) {}

    void Update() override;
};

}  // namespace ms
