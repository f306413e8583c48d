#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

class NavMeshAgent;

// Makes a car chase the active player on the walkable mesh: the destination is read every frame, so
// the chase follows the player through changes of form.
class MuscleCarAI : public Component {
    MS_COMPONENT(MuscleCarAI, Component)
public:
    static void Bind(TypeBuilder<MuscleCarAI>& t);

    void Update() override;

    Ref<Transform> destination;
    Ref<NavMeshAgent> WayFinder;
};

}  // namespace ms
