/*
 * Hands the view layer's component types to the component registry in a single call. A new type
 * joins by having its header included here and getting its own RegisterComponent line in
 * RegisterViewTypes.
 */
#include "platform/view/ViewTypes.h"

#include "platform/core/Bind.h"
#include "platform/view/ButtonKey.h"
#include "platform/view/Camera.h"
#include "platform/view/InputButton.h"
#include "platform/view/Joystick.h"
#include "platform/view/Light.h"
#include "platform/view/MeshRenderer.h"
#include "platform/view/PanelKeys.h"
#include "platform/view/HitFlash.h"
#include "platform/view/ParticleBurst.h"

namespace ms {

void RegisterViewTypes() {
    RegisterComponent<MeshRenderer>();
    RegisterComponent<Camera>();
    RegisterComponent<Light>();
    RegisterComponent<ParticleBurst>();
    RegisterComponent<HitFlash>();
    RegisterComponent<Joystick>();
    RegisterComponent<InputButton>();
    RegisterComponent<ButtonKey>();
    RegisterComponent<PanelKeys>();
}

}  // namespace ms
