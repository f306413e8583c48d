/*
 * Narrows the inherited explosion's damage to objects tagged "Player"; other hits cost no health.
 */
#include "combat/EnemyMissileMover.h"

#include "combat/HitRouting.h"
#include "platform/core/GameObject.h"

namespace ms {

void EnemyMissileMover::Hurt(const GameObject& hit) {
    if (hit.CompareTag("Player")) DamagePlayer(damage);
}

}  // namespace ms
