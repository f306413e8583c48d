#include "combat/CombatDamage.h"

#include "combat/HitRouting.h"
#include "platform/core/Bind.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace ms {

void CombatDamage::Bind(TypeBuilder<CombatDamage>& t) {
    t.Field("damage", &CombatDamage::damage)
     .State("hit", &CombatDamage::hit)
     .Method("DelayHit", &CombatDamage::DelayHit);
}

void CombatDamage::OnCollisionEnter(const Contact& contact) {
    Log::Write("Before Hit");
    if (hit) return;
    Log::Write("After Hit");
    // An enemy is recognised by the collider touched (a limb's collider may carry the tag), a traffic
    // car by the object that owns the body.
    if (contact.collider->CompareTag("Enemy")) {
        hit = true;
        Invoke("DelayHit", 1.0f);
        DamageEnemy(*contact.hitObject, damage);
        Log::Write("Fired Whack Punch");
        return;
    }
    const GameObject& hitObject = *contact.hitObject;
    if (hitObject.CompareTag("TrafficCar")) DamageCar(hitObject, damage, false);
}

void CombatDamage::DelayHit() { hit = false; }

}  // namespace ms
