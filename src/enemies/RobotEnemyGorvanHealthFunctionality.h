#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Template.h"

namespace ms {

class Slider;

// Health of the Gorvan robot enemy: reached only through scene event bindings. Kills as the muscle car
// health does, without a car gun to silence.
class RobotEnemyGorvanHealthFunctionality : public Component {
    MS_COMPONENT(RobotEnemyGorvanHealthFunctionality, Component)
public:
    static void Bind(TypeBuilder<RobotEnemyGorvanHealthFunctionality>& t);

    void ReduceEnemyHealth(float damage);
    // Runs as a delayed call after the kill, although the component is disabled by then.
    void Disable();

    float enemyHealth = 100.0f;
    Ref<GameObject> mainCanvas;
    Ref<Slider> healthSlider;
    TemplateRef blast;
    Ref<GameObject> BlastLocation;
    bool dead = false;
    int destroyPoints = 0;
};

}  // namespace ms
