#include "combat/MissileFlight.h"

#include "combat/HitRouting.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"

namespace ms {

void MissileFlight::Bind(TypeBuilder<MissileFlight>& t) {
    t.Field("Lifetime", &MissileFlight::Lifetime)
     .Field("Speed", &MissileFlight::Speed)
     .Field("damage", &MissileFlight::damage)
     .Field("collisionEffect", &MissileFlight::collisionEffect);
}

void MissileFlight::Start() { LaunchProjectile(*this, static_cast<float>(Lifetime), Speed); }

void MissileFlight::OnCollisionEnter(const Contact& contact) {
    // One explosion per missile, even when it touches two things in one step.
    if (gameObject().IsPendingRemoval()) return;
    Hurt(*contact.hitObject);
    SpawnHitEffect(collisionEffect, transform());
    ::ms::Destroy(&gameObject());
}

}  // namespace ms
