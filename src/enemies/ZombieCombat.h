#pragma once

#include "platform/core/Component.h"

namespace ms {

// A zombie's hit volume (its hands): hurts the player once each time the player's collider enters
// it, while the zombie in ZombieAI's shared slot lives.
class ZombieCombat : public Component {
    MS_COMPONENT(ZombieCombat, Component)
public:
    static void Bind(TypeBuilder<ZombieCombat>& t);

    void OnTriggerEnter(const Contact& c) override;

    float damage = 0.0f;
};

}  // namespace ms
