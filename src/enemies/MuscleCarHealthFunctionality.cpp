#include "enemies/MuscleCarHealthFunctionality.h"

#include "enemies/EnemyKill.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/ui/Slider.h"
#include "ui/UIManager.h"

namespace ms {
namespace {

// The car gun lives in the enemy code of the traffic cars; found by type name so that this
// component does not depend on it.
Component* FindCarShooter(const GameObject& object) {
    const TypeInfo* type = TypeInfo::Find("CarShooter");
    return type ? object.GetComponent(*type) : nullptr;
}

}  // namespace

void MuscleCarHealthFunctionality::Bind(TypeBuilder<MuscleCarHealthFunctionality>& t) {
    t.Field("enemyHealth", &MuscleCarHealthFunctionality::enemyHealth)
     .Field("mainCanvas", &MuscleCarHealthFunctionality::mainCanvas)
     .Field("healthSlider", &MuscleCarHealthFunctionality::healthSlider)
     .Field("blast", &MuscleCarHealthFunctionality::blast)
     .Field("BlastLocation", &MuscleCarHealthFunctionality::BlastLocation)
     .State("dead", &MuscleCarHealthFunctionality::dead)
     .Field("destroyPoints", &MuscleCarHealthFunctionality::destroyPoints)
     .Method("ReduceEnemyHealth", &MuscleCarHealthFunctionality::ReduceEnemyHealth)
     .Method("Disable", &MuscleCarHealthFunctionality::Disable);
}

void MuscleCarHealthFunctionality::ReduceEnemyHealth(float damage) {
    if (dead) return;
    enemyHealth -= damage;
    healthSlider->SetValue(enemyHealth);
    if (enemyHealth > 0.0f) return;

    const Transform& at = BlastLocation->transform();
    Destroy(Instantiate(*blast, at.position(), at.rotation()), 1.0f);
    if (Component* gun = FindCarShooter(gameObject())) gun->SetEnabled(false);
    UIManager::instance->AddToReward(destroyPoints, EnemyKill::SpawnIndexOf(*this));
    mainCanvas->SetActive(false);
    transform().SetParent(nullptr, true);
    EnemyKill::RemoveMiniMapIcon(*this);
    SetEnabled(false);
    Invoke("Disable", 0.5f);
    dead = true;
}

void MuscleCarHealthFunctionality::Disable() {
    EnemyKill::DisableSphereCollider(*this);
    Destroy(&gameObject());
}

}  // namespace ms
