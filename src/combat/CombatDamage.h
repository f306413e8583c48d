#pragma once

#include "platform/core/Component.h"

namespace ms {

// A melee hit volume on a limb of a player form. An enemy hit pauses it for 1 s, during which it
// damages nothing; traffic cars it touches outside a pause are hurt at every contact.
class CombatDamage : public Component {
    MS_COMPONENT(CombatDamage, Component)
public:
    static void Bind(TypeBuilder<CombatDamage>& t);

    void OnCollisionEnter(const Contact& contact) override;
    // Ends the pause; runs as a delayed call 1 s after an enemy hit.
    void DelayHit();

    float damage = 0.0f;
    bool hit = false;
};

}  // namespace ms
