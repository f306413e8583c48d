#pragma once

#include "combat/MissileFlight.h"

namespace ms {

// The player's missile: hurts an enemy it hits. Traffic cars notice a missile by its "Missile" tag
// themselves.
class MissileMover : public MissileFlight {
    MS_COMPONENT(MissileMover, MissileFlight)
public:
    static void Bind(TypeBuilder<MissileMover>&) {}

protected:
    void Hurt(const GameObject& hit) override;
};

}  // namespace ms
