#include "combat/MissileMover.h"

#include "combat/HitRouting.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"

namespace ms {

void MissileMover::Bind(TypeBuilder<MissileMover>& t) {
    t.Field("Lifetime", &MissileMover::Lifetime)
     .Field("Speed", &MissileMover::Speed)
     .Field("damage", &MissileMover::damage)
     .Field("collisionEffect", &MissileMover::collisionEffect);
}

void MissileMover::Start() { LaunchProjectile(*this, static_cast<float>(Lifetime), Speed); }

void MissileMover::OnCollisionEnter(const Contact& contact) {
    // One explosion per missile, even when it touches two things in one step.
    if (gameObject().IsPendingRemoval()) return;
    const GameObject& hit = *contact.hitObject;
    if (hit.CompareTag("Enemy")) DamageEnemy(hit, damage);
    SpawnHitEffect(collisionEffect, transform());
    ::ms::Destroy(&gameObject());
}

}  // namespace ms
