/*
 * Binds the button name as a field and the held flag as state.
 */
#include "platform/view/InputButton.h"

#include "platform/core/Bind.h"

namespace ms {

void InputButton::Bind(TypeBuilder<InputButton>& t) {
    t.Field("buttonName", &InputButton::buttonName).State("held", &InputButton::held);
}

}  // namespace ms
