#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

// On each folded wing of the tiger: at the end of the wing's opening animation it swaps both folded
// wings for the flapping pair.
class WingsOpener : public Component {
    MS_COMPONENT(WingsOpener, Component)
public:
    static void Bind(TypeBuilder<WingsOpener>& t);

    // The opening animation's closing event.
    void ReplaceWings();

    Ref<GameObject> WingLeft;
    Ref<GameObject> WingRight;
    Ref<GameObject> SteadyWingOther;
};

}  // namespace ms
