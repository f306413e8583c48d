#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Template.h"

namespace ms {

class EnemyRobotShooter;
class Slider;

// Health of the walking robot gunner. At zero health the robot falls ("Dead"), stops moving and
// gives its points at once; the explosion follows 2 s later and the robot goes 3 s after that.
class EnemyFireGroundedRobot : public Component {
    MS_COMPONENT(EnemyFireGroundedRobot, Component)
public:
    static void Bind(TypeBuilder<EnemyFireGroundedRobot>& t);

    void OnEnable() override;

    void ReduceEnemyHealth(float damage);
    // Runs as a delayed call after the kill, although the component is disabled by then.
    void Disable();
    // Called every frame by the robot shooter: keeps the bar in step and facing the player.
    void MyUpdate();

    float enemyHealth = 100.0f;
    Ref<GameObject> mainCanvas;
    Ref<Slider> healthSlider;
    TemplateRef blast;
    bool dead = false;
    int destroyPoints = 0;
    Ref<EnemyRobotShooter> eRS;
};

}  // namespace ms
