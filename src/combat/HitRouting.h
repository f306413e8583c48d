#pragma once

#include <string_view>

#include "platform/core/Template.h"

namespace ms {

class Component;
class GameObject;
class Transform;

// What the bullets, missiles and hit volumes of both sides share: the launch of a projectile and the
// health operations that a hit routes to by tag. A component a tag calls for but that is not there
// stops the caller with a line naming it, as any missing reference does.

// Schedules the removal of the projectile's object `lifetime` seconds from now, then gives its
// Rigidbody an impulse of `speed` along its forward direction (speed / mass of velocity change).
void LaunchProjectile(Component& projectile, float lifetime, float speed);

// `ReduceEnemyHealth(damage)` on the object's MuscleCarHealthFunctionality.
void DamageEnemy(const GameObject& hit, float damage);
// `ReduceEnemyHealth(damage)` on the traffic car's CarDamage: the first on the object or below it,
// or (onObjectOnly) on the object itself.
void DamageCar(const GameObject& hit, float damage, bool onObjectOnly);
// `ReduceEnemyHealth(damage)` on the object's EnemyTank.
void DamageTank(const GameObject& hit, float damage);
// `GetDamage()` on the object's CiviliansAI.
void DamageCivilian(const GameObject& hit);
// `ReducePlayerHealth(damage)` on the level run.
void DamagePlayer(float damage);

// A copy of `effect` at the pose of `at`, removed 1 s later; nothing when no effect is set.
void SpawnHitEffect(const TemplateRef& effect, const Transform& at);

}  // namespace ms
