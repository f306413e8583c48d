/*
 * Registers the HUD component types in one place; a new HUD component needs its own line here to
 * be registered along with the others.
 */
#include "platform/ui/UiTypes.h"

#include "platform/core/Bind.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace ms {

void RegisterUiTypes() {
    RegisterComponent<RectTransform>();
    RegisterComponent<Canvas>();
    RegisterComponent<Image>();
    RegisterComponent<Slider>();
    RegisterComponent<Button>();
    RegisterComponent<Text>();
}

}  // namespace ms
