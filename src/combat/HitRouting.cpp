/*
 * Turns a hit on an object into a call on whatever keeps its health. Enemies and the player are
 * reached through their C++ types; cars, tanks and civilians through the type registry, where the
 * component is found by type name and its operation by name and argument count. Enemy, car and
 * tank hits flash the body once the health call has returned, so a call that throws leaves no
 * flash.
 */
#include "combat/HitRouting.h"

#include <stdexcept>
#include <string>

#include "enemies/MuscleCarHealthFunctionality.h"
#include "level/GameManager.h"
#include "level/SceneLookups.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/view/HitFlash.h"

namespace ms {
namespace {

// Traffic cars, tanks and civilians live in the enemy code; they are found by type name so that the
// hit code does not depend on them.
Component& NeedNamed(const GameObject& hit, std::string_view typeName, bool searchChildren) {
    // An unregistered type name leaves `found` null, so it ends in the same error as an absent
    // component.
    const TypeInfo* type = TypeInfo::Find(typeName);
    Component* found = nullptr;
    if (type) found = searchChildren ? hit.GetComponentInChildren(*type, false) : hit.GetComponent(*type);
    if (!found) {
        ThrowMissing(std::string(typeName) + (searchChildren ? " on or below '" : " on '") + hit.name() + "'");
    }
    return *found;
}

void CallOperation(Component& target, std::string_view operation, const Arg& arg) {
    // An empty Arg means a call without argument: GetDamage is looked up with count 0,
    // ReduceEnemyHealth with count 1.
    const int argc = std::holds_alternative<std::monostate>(arg) ? 0 : 1;
    const MethodInfo* method = target.Type().FindMethod(operation, argc);
    Arg converted;
    // The order of the tests matters: the parameter kind can be asked for only once a method was
    // found.
    if (!method || !ConvertArg(arg, method->SoleArgKind(), converted)) {
        throw std::runtime_error(target.DebugName() + " has no operation '" + std::string(operation) + "' taking " +
                                 (argc == 0 ? std::string("no argument") : DescribeArg(arg)));
    }
    method->Invoke(target, converted);
}

// The hit body's glow, on the object that owns the body (a limb's hit flashes the whole enemy).
void FlashBody(const GameObject& hit, float damage) {
    Transform* t = &hit.transform();
    // Climbs to the nearest object with a HitFlash or a Rigidbody; if there is neither on the way,
    // the topmost object is flashed.
    while (t->parent() && !t->gameObject().GetComponent<HitFlash>() && !t->gameObject().GetComponent<Rigidbody>())
        t = t->parent();
    HitFlash::OnBody(t->gameObject(), damage, false);
}

}  // namespace

void LaunchProjectile(Component& projectile, float lifetime, float speed) {
    ::ms::Destroy(&projectile.gameObject(), lifetime);
    Rigidbody& body = Need(projectile.GetComponent<Rigidbody>(), "the Rigidbody of '" + projectile.name() + "'");
    // The push is given once, along the facing at launch; turning the object later does not steer
    // it.
    body.AddForce(projectile.transform().forward() * speed, ForceMode::Impulse);
}

void DamageEnemy(const GameObject& hit, float damage) {
    Need(hit.GetComponent<MuscleCarHealthFunctionality>(), "MuscleCarHealthFunctionality on '" + hit.name() + "'")
        .ReduceEnemyHealth(damage);
    FlashBody(hit, damage);
}

void DamageCar(const GameObject& hit, float damage, bool onObjectOnly) {
    // The flag is inverted into `searchChildren`: with false, a CarDamage on a child body is found
    // too; with true, one that sits only on a child counts as missing.
    CallOperation(NeedNamed(hit, "CarDamage", !onObjectOnly), "ReduceEnemyHealth", damage);
    FlashBody(hit, damage);
}

void DamageTank(const GameObject& hit, float damage) {
    CallOperation(NeedNamed(hit, "EnemyTank", false), "ReduceEnemyHealth", damage);
    FlashBody(hit, damage);
}

void DamageCivilian(const GameObject& hit) { CallOperation(NeedNamed(hit, "CiviliansAI", false), "GetDamage", Arg{}); }

void DamagePlayer(float damage) { GameManager::instance->ReducePlayerHealth(damage); }

void SpawnHitEffect(const TemplateRef& effect, const Transform& at) {
    if (!effect) return;
    ::ms::Destroy(Instantiate(*effect, at.position(), at.rotation()), 1.0f);
}

}  // namespace ms
