#pragma once

#include "platform/core/Component.h"
#include "platform/core/Template.h"

namespace ms {

// An enemy's missile or rocket: flies off with an impulse, hurts the player if it hits them and
// explodes at its first contact, whatever it hit.
class EnemyMissileMover : public Component {
    MS_COMPONENT(EnemyMissileMover, Component)
public:
    static void Bind(TypeBuilder<EnemyMissileMover>& t);

    void Start() override;
    void OnCollisionEnter(const Contact& contact) override;

    int Lifetime = 0;
    float Speed = 80.0f;
    float damage = 10.0f;
    TemplateRef collisionEffect;
};

}  // namespace ms
