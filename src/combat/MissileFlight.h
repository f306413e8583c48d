#pragma once

#include "platform/core/Component.h"
#include "platform/core/Template.h"

namespace ms {

// What the player's and the enemies' missiles share: they fly off with an impulse and explode at
// their first contact, whatever it hit; each kind hurts its own targets.
class MissileFlight : public Component {
    MS_COMPONENT(MissileFlight, Component)
public:
    static void Bind(TypeBuilder<MissileFlight>& t);

    void Start() override;
    void OnCollisionEnter(const Contact& contact) override;

    int Lifetime = 0;
    float Speed = 80.0f;
    float damage = 10.0f;
    TemplateRef collisionEffect;

protected:
    // The object hit, before the explosion: damage it if it is this missile's kind of target.
    virtual void Hurt(const GameObject& hit) = 0;
};

}  // namespace ms
