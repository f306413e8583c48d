#pragma once

namespace ms {

// Registers Animator (once; later calls do nothing).
void RegisterAnimationTypes();

}  // namespace ms
