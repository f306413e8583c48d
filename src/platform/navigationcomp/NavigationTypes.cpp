/*
 * Hands NavMeshAgent to RegisterComponent, the only component type registered here.
 */
#include "platform/navigationcomp/NavigationTypes.h"

#include "platform/core/Bind.h"
#include "platform/navigationcomp/NavMeshAgent.h"

namespace ms {

void RegisterNavigationTypes() { RegisterComponent<NavMeshAgent>(); }

}  // namespace ms
