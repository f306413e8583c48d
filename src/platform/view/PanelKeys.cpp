/*
 * Registers the panel's default and back button references by name with the type builder.
 */
#include "platform/view/PanelKeys.h"

#include "platform/core/Bind.h"
#include "platform/ui/Button.h"

namespace ms {

void PanelKeys::Bind(TypeBuilder<PanelKeys>& t) {
    t.Field("defaultButton", &PanelKeys::defaultButton).Field("backButton", &PanelKeys::backButton);
}

}  // namespace ms
