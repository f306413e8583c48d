#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Template.h"

namespace ms {

class Slider;

// What the enemy health components share: the fields and the kill. At zero health: explosion,
// points and a replacement, canvas and minimap icon gone, the enemy's own weapons silenced; the
// enemy itself goes 0.5 s later.
//
// An enemy that keeps its health in a component of its own (the grounded gunner) names that
// component in `passHitsTo`: every hit the weapons bring here is handed on to its
// `ReduceEnemyHealth`, and this component then takes no health, bar or kill of its own.
class EnemyHealth : public Component {
    MS_COMPONENT(EnemyHealth, Component)
public:
    static void Bind(TypeBuilder<EnemyHealth>& t);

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
    Ref<Component> passHitsTo;

protected:
    // At the kill, before the points: weapons of this kind of enemy that must stop firing.
    virtual void SilenceWeapons() = 0;
};

}  // namespace ms
