/*
 * Registers the gameplay component types with the type system; run it before anything looks these
 * types up by name, and give a new gameplay component its own line here.
 */
#include "platform/gameplay/GameplayTypes.h"

#include "platform/core/Bind.h"
#include "platform/gameplay/Animator.h"
#include "platform/gameplay/FollowCamera.h"
#include "platform/gameplay/MiniMap.h"
#include "platform/gameplay/MiniMapIcon.h"
#include "platform/gameplay/NavMeshAgent.h"
#include "platform/gameplay/ThirdPersonMover.h"

namespace ms {

void RegisterGameplayTypes() {
    RegisterComponent<Animator>();
    RegisterComponent<NavMeshAgent>();
    RegisterComponent<ThirdPersonMover>();
    RegisterComponent<FollowCamera>();
    RegisterComponent<MiniMap>();
    RegisterComponent<MiniMapIcon>();
}

}  // namespace ms
