#pragma once

#include "enemies/EnemyHealth.h"

namespace ms {

// The generic enemy health component that the player's weapons look for on objects tagged "Enemy".
// A traffic car's gun is silenced at the kill.
class MuscleCarHealthFunctionality : public EnemyHealth {
    MS_COMPONENT(MuscleCarHealthFunctionality, EnemyHealth)
public:
    static void Bind(TypeBuilder<MuscleCarHealthFunctionality>&) {}

protected:
    void SilenceWeapons() override;
};

}  // namespace ms
