#pragma once

namespace ms {

// Registers NavMeshAgent (once; later calls do nothing).
void RegisterNavigationTypes();

}  // namespace ms
