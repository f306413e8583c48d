/*
 * Each frame stores the active player's transform in destination and sends its position to the
 * agent, so GameManager::instance and activePlayer must be set by then.
 */
#include "enemies/MuscleCarAI.h"

#include "level/GameManager.h"
#include "platform/core/Bind.h"
#include "platform/navigationcomp/NavMeshAgent.h"

namespace ms {

void MuscleCarAI::Bind(TypeBuilder<MuscleCarAI>& t) {
    t.State("destination", &MuscleCarAI::destination).Field("WayFinder", &MuscleCarAI::WayFinder);
}

void MuscleCarAI::Update() {
    destination = &GameManager::instance->activePlayer->transform();
    WayFinder->SetDestination(destination->position());
}

}  // namespace ms
