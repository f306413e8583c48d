/*
 * Narrows the inherited explosion's damage to objects tagged "Enemy"; other hits cost no health.
 */
#include "combat/MissileMover.h"

#include "combat/HitRouting.h"
#include "platform/core/GameObject.h"

namespace ms {

void MissileMover::Hurt(const GameObject& hit) {
    if (hit.CompareTag("Enemy")) DamageEnemy(hit, damage);
}

}  // namespace ms
