#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

class EnemyFireGroundedRobot;
class EnemyRobotMover;
class NavMeshAgent;

// The walking robot gunner.
// INCOMPLETE: holds only what its health component uses (`playerTarget`, `agent`, `eRM`) and the
// per-frame target and health-bar steps; patrol, detection, chase and shots come with its own work.
class EnemyRobotShooter : public Component {
    MS_COMPONENT(EnemyRobotShooter, Component)
public:
    static void Bind(TypeBuilder<EnemyRobotShooter>& t);

    void Start() override;
    void Update() override;

    Ref<Transform> playerTarget;
    Ref<NavMeshAgent> agent;
    Ref<EnemyRobotMover> eRM;
    Ref<EnemyFireGroundedRobot> eFG;
};

}  // namespace ms
