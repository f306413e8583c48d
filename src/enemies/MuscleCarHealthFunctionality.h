#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Template.h"

namespace ms {

class Slider;

// The generic enemy health component that the player's weapons look for on objects tagged "Enemy".
// At zero health: explosion, points and a replacement, canvas and minimap icon gone, a car gun
// silenced; the enemy itself goes 0.5 s later.
class MuscleCarHealthFunctionality : public Component {
    MS_COMPONENT(MuscleCarHealthFunctionality, Component)
public:
    static void Bind(TypeBuilder<MuscleCarHealthFunctionality>& t);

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
