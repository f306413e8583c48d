#pragma once

namespace ms {

// Registers Animator, NavMeshAgent, ThirdPersonMover, FollowCamera, MiniMap and MiniMapIcon (once;
// later calls do nothing).
void RegisterGameplayTypes();

}  // namespace ms
