#pragma once

#include "platform/core/Component.h"
#include "platform/core/Template.h"

namespace ms {

// The player's missile: flies off with an impulse, hurts an enemy it hits and explodes at its first
// contact, whatever it hit. Traffic cars notice a missile by its "Missile" tag themselves.
class MissileMover : public Component {
    MS_COMPONENT(MissileMover, Component)
public:
    static void Bind(TypeBuilder<MissileMover>& t);

    void Start() override;
    void OnCollisionEnter(const Contact& contact) override;

    int Lifetime = 0;
    float Speed = 80.0f;
    float damage = 10.0f;
    TemplateRef collisionEffect;
};

}  // namespace ms
