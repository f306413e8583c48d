#include "enemies/EnemyRobotShooter.h"

#include "enemies/EnemyFireGroundedRobot.h"
#include "enemies/EnemyRobotMover.h"
#include "level/GameManager.h"
#include "platform/core/Bind.h"
#include "platform/gameplay/NavMeshAgent.h"

namespace ms {

void EnemyRobotShooter::Bind(TypeBuilder<EnemyRobotShooter>& t) {
    t.State("playerTarget", &EnemyRobotShooter::playerTarget)
     .State("agent", &EnemyRobotShooter::agent)
     .State("eRM", &EnemyRobotShooter::eRM)
     .State("eFG", &EnemyRobotShooter::eFG);
}

void EnemyRobotShooter::Start() {
    agent = GetComponent<NavMeshAgent>();
    eRM = GetComponent<EnemyRobotMover>();
    eFG = GetComponent<EnemyFireGroundedRobot>();
}

void EnemyRobotShooter::Update() {
    playerTarget = &GameManager::instance->activePlayer->transform();
    eFG->MyUpdate();
}

}  // namespace ms
