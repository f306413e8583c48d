#pragma once

#include "combat/MissileFlight.h"

namespace ms {

// An enemy's missile or rocket: hurts the player if it hits them.
class EnemyMissileMover : public MissileFlight {
    MS_COMPONENT(EnemyMissileMover, MissileFlight)
public:
    static void Bind(TypeBuilder<EnemyMissileMover>&) {}

protected:
    void Hurt(const GameObject& hit) override;
};

}  // namespace ms
