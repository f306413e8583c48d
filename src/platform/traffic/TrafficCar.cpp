/*
 * Binds the car's settings and run state and turns missile hits into damage. The damage goes
 * through type and method lookup by name, so a renamed CarDamage or ReduceEnemyHealth still
 * compiles here but fails when a missile hits. Movement is left to TrafficSpawner, which writes
 * the state fields.
 */
#include "platform/traffic/TrafficCar.h"

#include "platform/core/Bind.h"
#include "platform/core/Diagnostic.h"
#include "platform/core/GameObject.h"
#include "platform/physicscomp/Rigidbody.h"

namespace ms {

void TrafficCar::Bind(TypeBuilder<TrafficCar>& t) {
    t.Field("length", &TrafficCar::length)
     .Field("width", &TrafficCar::width)
     .Field("speedFactor", &TrafficCar::speedFactor)
     .Field("acceleration", &TrafficCar::acceleration)
     .Field("braking", &TrafficCar::braking)
     .State("state", &TrafficCar::state)
     .State("lane", &TrafficCar::lane)
     .State("distance", &TrafficCar::distance)
     .State("speed", &TrafficCar::speed);
}

// Looked up on every call and null when the car has no Rigidbody, so callers test the result.
Rigidbody* TrafficCar::Body() const { return GetComponent<Rigidbody>(); }

void TrafficCar::OnTriggerEnter(const Contact& contact) {
    const GameObject* entering = contact.gameObject.Get();
    if (!entering || !entering->CompareTag("Missile")) return;
    // The health lives in the game's enemy code: found by type name, as the engine knows no game types.
    const TypeInfo* type = TypeInfo::Find("CarDamage");
    Component* health = type ? gameObject().GetComponentInChildren(*type, false) : nullptr;
    MS_FAIL_COND(!health, "TrafficCar on '" + name() + "'", "no CarDamage on or below the car; missile ignored");
    const MethodInfo* reduce = health->Type().FindMethod("ReduceEnemyHealth", 1);
    MS_FAIL_COND(!reduce, "TrafficCar on '" + name() + "'", "CarDamage has no ReduceEnemyHealth(float)");
    Arg damage;
    // The float is converted to the kind of argument the method takes; if that cannot be done the
    // hit has no effect.
    if (!ConvertArg(Arg{kMissileDamage}, reduce->SoleArgKind(), damage)) return;
    reduce->Invoke(*health, damage);
}

}  // namespace ms
