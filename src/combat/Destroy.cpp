#include "combat/Destroy.h"

#include "combat/HitRouting.h"
#include "platform/core/Bind.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace ms::combat {

namespace {
constexpr float kEnemyDamage = 100.0f;
constexpr float kPlayerDamage = 120.0f;
}  // namespace

void Destroy::Bind(TypeBuilder<Destroy>&) {}

void Destroy::OnCollisionEnter(const Contact& contact) {
    const GameObject& hit = *contact.hitObject;
    // A volume carried by a body (the truck's crush volume) is part of it: the body catching up
    // with the volume within a step, at speed or in a crash, is no hit.
    for (const Transform* t = transform().parent(); t; t = t->parent()) {
        if (&t->gameObject() == &hit) return;
    }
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
