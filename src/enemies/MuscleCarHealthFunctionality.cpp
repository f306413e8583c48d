#include "enemies/MuscleCarHealthFunctionality.h"

#include "platform/core/Bind.h"
#include "platform/core/GameObject.h"

namespace ms {

void MuscleCarHealthFunctionality::SilenceWeapons() {
    // The car gun lives in the enemy code of the traffic cars; found by type name so that this
    // component does not depend on it.
    const TypeInfo* type = TypeInfo::Find("CarShooter");
    if (Component* gun = type ? gameObject().GetComponent(*type) : nullptr) gun->SetEnabled(false);
}

}  // namespace ms
