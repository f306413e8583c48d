#pragma once

#include "platform/core/Component.h"

namespace ms {

// Asks for the system cursor hidden and locked. The window decides what that means for a mouse (see
// ViewSystem): the pointer stays usable on the on-screen buttons.
class CursorLockHide : public Component {
    MS_COMPONENT(CursorLockHide, Component)
public:
    static void Bind(TypeBuilder<CursorLockHide>&) {}

    void Start() override;
    void Update() override;
};

}  // namespace ms
