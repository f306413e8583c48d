/*
 * Takes a traffic car through damage, wreck and restoration. Start prepares two material lists,
 * the burnt one and the car's own; ReduceEnemyHealth puts on the first at the kill, and the
 * delayed ChangePosition puts back the second. `dead` is true between those two calls, so one
 * wreck pays out once.
 */
#include "enemies/CarDamage.h"

#include <algorithm>

#include "level/SceneLookups.h"
#include "platform/core/Bind.h"
#include "platform/core/Diagnostic.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/traffic/TrafficSpawner.h"
#include "platform/view/MeshRenderer.h"
#include "ui/UIManager.h"

namespace ms {

void CarDamage::Bind(TypeBuilder<CarDamage>& t) {
    // The hit code looks up "ReduceEnemyHealth" by its bound name, so a rename here would break
    // car hits at run time, not at compile time.
    t.Field("health", &CarDamage::health)
     .Field("blast", &CarDamage::blast)
     .Field("damageMat", &CarDamage::damageMat)
     .State("dead", &CarDamage::dead)
     .State("carMaterials", &CarDamage::carMaterials)
     .State("tempMaterial", &CarDamage::tempMaterial)
     .Field("destroyPoints", &CarDamage::destroyPoints)
     .State("g", &CarDamage::g)
     .Field("car", &CarDamage::car)
     .Method("SetTrigger", &CarDamage::SetTrigger)
     .Method("ReduceEnemyHealth", &CarDamage::ReduceEnemyHealth)
     .Method("ChangePosition", &CarDamage::ChangePosition);
}

void CarDamage::Awake() { gameObject().AddComponent<BoxCollider>(); }

void CarDamage::Start() {
    // Scheduled ahead of the checks below, so the box still becomes a trigger on a car without a
    // mesh or a burnt material.
    Invoke("SetTrigger", 2.0f);
    const MeshRenderer* mesh = GetComponent<MeshRenderer>();
    MS_FAIL_COND(!mesh, "CarDamage on '" + name() + "'", "no MeshRenderer; the car keeps its look");
    // Both lists are filled before the damageMat check: without a burnt material the kill then
    // puts on the car's own look, not an empty list.
    carMaterials = mesh->materials;
    tempMaterial = mesh->materials;
    MS_FAIL_COND(damageMat.empty(), "CarDamage on '" + name() + "'", "damageMat is empty; no burnt look");
    // The burnt look covers the first three slots; a mesh with fewer has only those.
    const std::size_t slots = std::min<std::size_t>(3, carMaterials.size());
    // A five-slot mesh gets slots 0 to 2 burnt and keeps its own 3 and 4; a two-slot mesh is burnt
    // whole.
    for (std::size_t i = 0; i < slots; ++i) carMaterials[i] = damageMat[0];
}

void CarDamage::SetTrigger() {
    // The box added at creation, unless the body brought one of its own.
    if (BoxCollider* box = GetComponent<BoxCollider>()) box->isTrigger = true;
}

void CarDamage::ReduceEnemyHealth(float damage) {
    Log::Write("Reduce Health Car");
    health -= damage;
    // From 40, four hits of 10 bring health to 0 and kill. Hits on the wreck still subtract, but
    // `dead` stops a second reward, blast and ChangePosition.
    if (health > 0.0f || dead) return;
    Need(GetComponentInParent<Rigidbody>(), "the Rigidbody of '" + name() + "' or above it").SetIsKinematic(true);
    g = TrafficSpawner::Find();
    UIManager::instance->AddToReward(destroyPoints);
    dead = true;
    Destroy(Instantiate(*blast, transform().position(), transform().rotation()), 2.0f);
    Need(GetComponent<MeshRenderer>(), "the MeshRenderer of '" + name() + "'").materials = carMaterials;
    Invoke("ChangePosition", 3.0f);
}

void CarDamage::ChangePosition() {
    Need(GetComponent<MeshRenderer>(), "the MeshRenderer of '" + name() + "'").materials = tempMaterial;
    Need(GetComponentInParent<Rigidbody>(), "the Rigidbody of '" + name() + "' or above it").SetIsKinematic(false);
    // Without a traffic spawner there is no parking: the restored car stays where it was destroyed.
    if (TrafficSpawner* spawner = g.Get()) {
        car->transform().SetPosition(spawner->ParkingPosition());
    } else {
        Diagnose("CarDamage on '" + name() + "'", "no TrafficSpawner in the scene; the car stays where it is");
    }
    dead = false;
    // Health is set, not added to, so whatever was subtracted from the wreck is wiped out too.
    health = kFullHealth;
}

}  // namespace ms
