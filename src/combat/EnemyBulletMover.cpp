#include "combat/EnemyBulletMover.h"

#include "combat/HitRouting.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace ms {

void EnemyBulletMover::Bind(TypeBuilder<EnemyBulletMover>& t) {
    t.Field("Lifetime", &EnemyBulletMover::Lifetime)
     .Field("Speed", &EnemyBulletMover::Speed)
     .Field("enemyDamage", &EnemyBulletMover::enemyDamage);
}

void EnemyBulletMover::Start() { LaunchProjectile(*this, Lifetime, Speed); }

void EnemyBulletMover::OnCollisionEnter(const Contact& contact) {
    // Once it has hit the player it is on its way out: a second contact in the same step is no hit.
    if (gameObject().IsPendingRemoval()) return;
    const GameObject& hit = *contact.hitObject;
    if (!hit.CompareTag("Player")) return;
    transform().LookAt(hit.transform());
    Log::Write(hit.name());
    DamagePlayer(enemyDamage);
    ::ms::Destroy(&gameObject());
}

}  // namespace ms
