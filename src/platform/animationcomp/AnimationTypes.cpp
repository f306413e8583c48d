/*
 * Makes Animator known to the component type registry, through RegisterComponent.
 */
#include "platform/animationcomp/AnimationTypes.h"

#include "platform/animationcomp/Animator.h"
#include "platform/core/Bind.h"

namespace ms {

void RegisterAnimationTypes() { RegisterComponent<Animator>(); }

}  // namespace ms
