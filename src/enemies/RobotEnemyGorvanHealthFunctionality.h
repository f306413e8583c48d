#pragma once

#include "enemies/EnemyHealth.h"

namespace ms {

// Health of the Gorvan robot enemy: reached only through scene event bindings. Kills as the muscle car
// health does, without a car gun to silence.
class RobotEnemyGorvanHealthFunctionality : public EnemyHealth {
    MS_COMPONENT(RobotEnemyGorvanHealthFunctionality, EnemyHealth)
public:
    static void Bind(TypeBuilder<RobotEnemyGorvanHealthFunctionality>&) {}

protected:
    void SilenceWeapons() override {}
};

}  // namespace ms
