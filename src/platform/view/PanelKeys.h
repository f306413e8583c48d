#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

class Button;

// Makes a dialog or menu panel work from the keyboard and a pad as well as by touch. While the panel
// is the topmost open one on the HUD, only its buttons answer to keys: the arrows, Tab and the pad's
// d-pad move a focus mark between them, Enter or the pad's A works the focused button (the default
// one when nothing is focused yet), and Escape, the pad's B or Start works the back button.
// Both buttons may be left empty; the focus starts on the default button each time the panel opens.
class PanelKeys : public Component {
    MS_COMPONENT(PanelKeys, Component)
public:
    static void Bind(TypeBuilder<PanelKeys>& t);

    Ref<Button> defaultButton;
    Ref<Button> backButton;
};

}  // namespace ms
