#include "combat/Destroy.h"

#include "combat/HitRouting.h"
#include "platform/core/Bind.h"
#include "platform/core/GameObject.h"

namespace ms::combat {

namespace {
constexpr float kEnemyDamage = 100.0f;
constexpr float kPlayerDamage = 120.0f;
}  // namespace

void Destroy::Bind(TypeBuilder<Destroy>&) {}

void Destroy::OnCollisionEnter(const Contact& contact) {
    const GameObject& hit = *contact.hitObject;
    if (hit.CompareTag("Enemy")) {
        DamageEnemy(hit, kEnemyDamage);
    } else if (hit.CompareTag("Car")) {
        DamageCar(hit, kEnemyDamage, true);
    } else if (hit.CompareTag("EnemyTank")) {
        DamageTank(hit, kEnemyDamage);
    } else if (hit.CompareTag("Civilian")) {
        DamageCivilian(hit);
    } else if (hit.CompareTag("Player")) {
        DamagePlayer(kPlayerDamage);
    }
}

}  // namespace ms::combat
