#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

class Animator;

// The robot shooter's idle animation driver.
// INCOMPLETE: only the animation controller that the health component drives is here; the idle
// routine and DisableThings come with the robot shooter's own work.
class EnemyRobotMover : public Component {
    MS_COMPONENT(EnemyRobotMover, Component)
public:
    static void Bind(TypeBuilder<EnemyRobotMover>& t);

    void Awake() override;

    Ref<Animator> animator;
};

}  // namespace ms
