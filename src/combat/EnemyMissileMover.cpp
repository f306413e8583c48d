#include "combat/EnemyMissileMover.h"

#include "combat/HitRouting.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"

namespace ms {

void EnemyMissileMover::Bind(TypeBuilder<EnemyMissileMover>& t) {
    t.Field("Lifetime", &EnemyMissileMover::Lifetime)
     .Field("Speed", &EnemyMissileMover::Speed)
     .Field("damage", &EnemyMissileMover::damage)
     .Field("collisionEffect", &EnemyMissileMover::collisionEffect);
}

void EnemyMissileMover::Start() { LaunchProjectile(*this, static_cast<float>(Lifetime), Speed); }

void EnemyMissileMover::OnCollisionEnter(const Contact& contact) {
    // One explosion per missile, even when it touches two things in one step.
    if (gameObject().IsPendingRemoval()) return;
    const GameObject& hit = *contact.hitObject;
    if (hit.CompareTag("Player")) DamagePlayer(damage);
    SpawnHitEffect(collisionEffect, transform());
    ::ms::Destroy(&gameObject());
}

}  // namespace ms
