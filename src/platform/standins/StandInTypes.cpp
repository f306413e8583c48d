/*
 * Makes the component classes included here known to the engine, one RegisterComponent call per
 * class. Nothing here checks for a repeated call, so that case rests on RegisterComponent.
 */
#include "platform/standins/StandInTypes.h"

#include "platform/core/Bind.h"
#include "platform/standins/FollowCamera.h"
#include "platform/standins/HelicopterController.h"
#include "platform/standins/MiniMap.h"
#include "platform/standins/MiniMapIcon.h"
#include "platform/standins/ThirdPersonMover.h"
#include "platform/standins/VehicleController.h"

namespace ms {

void RegisterStandInTypes() {
    RegisterComponent<ThirdPersonMover>();
    RegisterComponent<FollowCamera>();
    RegisterComponent<MiniMap>();
    RegisterComponent<MiniMapIcon>();
    RegisterComponent<HelicopterController>();
    RegisterComponent<VehicleController>();
}

}  // namespace ms
