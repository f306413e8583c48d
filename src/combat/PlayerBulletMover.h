#pragma once

#include "platform/core/Component.h"
#include "platform/core/Template.h"

namespace ms {

// The player's bullet: flies off with an impulse and, at its first contact, hurts an enemy or a
// traffic car by the tag of the object hit; it goes at any contact, scenery included. At the point
// of contact it leaves `hitEffect` on what it hurt, `impactEffect` on anything else (sparks off a
// wall); either may be left unset.
class PlayerBulletMover : public Component {
    MS_COMPONENT(PlayerBulletMover, Component)
public:
    static void Bind(TypeBuilder<PlayerBulletMover>& t);

    void Start() override;
    void OnCollisionEnter(const Contact& contact) override;

    int Lifetime = 0;
    float Speed = 80.0f;
    float damage = 10.0f;
    TemplateRef hitEffect;
    TemplateRef impactEffect;
};

}  // namespace ms
