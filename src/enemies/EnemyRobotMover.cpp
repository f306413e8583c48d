#include "enemies/EnemyRobotMover.h"

#include "platform/core/Bind.h"
#include "platform/gameplay/Animator.h"

namespace ms {

void EnemyRobotMover::Bind(TypeBuilder<EnemyRobotMover>& t) { t.State("animator", &EnemyRobotMover::animator); }

void EnemyRobotMover::Awake() { animator = GetComponent<Animator>(); }

}  // namespace ms
