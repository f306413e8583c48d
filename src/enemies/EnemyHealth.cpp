/*
 * Takes hits for an enemy, either handing them to another component or counting them down to a
 * kill of its own. ReduceEnemyHealth makes that choice before it touches any state here. Its own
 * kill spawns the blast, lets the derived class silence its weapons, pays the reward and leaves
 * the removal to a delayed Disable.
 */
#include "enemies/EnemyHealth.h"

#include <stdexcept>

#include "enemies/EnemyKill.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/ui/Slider.h"
#include "ui/UIManager.h"

namespace ms {
namespace {

// Finds the operation by name and argument count at run time, so the receiver's class need not be
// known here. A receiver without it, or one whose parameter cannot take a float, ends in an
// exception that names the component.
void PassHit(Component& health, float damage) {
    const MethodInfo* method = health.Type().FindMethod("ReduceEnemyHealth", 1);
    Arg converted;
    if (!method || !ConvertArg(Arg{damage}, method->SoleArgKind(), converted)) {
        throw std::invalid_argument(health.DebugName() + " has no operation 'ReduceEnemyHealth' taking a float");
    }
    method->Invoke(health, converted);
}

}  // namespace

void EnemyHealth::Bind(TypeBuilder<EnemyHealth>& t) {
    t.Field("enemyHealth", &EnemyHealth::enemyHealth)
     .Field("mainCanvas", &EnemyHealth::mainCanvas)
     .Field("healthSlider", &EnemyHealth::healthSlider)
     .Field("blast", &EnemyHealth::blast)
     .Field("BlastLocation", &EnemyHealth::BlastLocation)
     .State("dead", &EnemyHealth::dead)
     .Field("destroyPoints", &EnemyHealth::destroyPoints)
     .Field("passHitsTo", &EnemyHealth::passHitsTo)
     .Method("ReduceEnemyHealth", &EnemyHealth::ReduceEnemyHealth)
     .Method("Disable", &EnemyHealth::Disable);
}

void EnemyHealth::ReduceEnemyHealth(float damage) {
    // A reference to this very component counts as unset; passing the hit on would otherwise call
    // this method again without end.
    if (passHitsTo && passHitsTo.Get() != this) {
        PassHit(*passHitsTo, damage);
        return;
    }
    if (dead) return;
    enemyHealth -= damage;
    healthSlider->SetValue(enemyHealth);
    if (enemyHealth > 0.0f) return;
    EnemyKill::ShareDeath(*this);

    const Transform& at = BlastLocation->transform();
    Destroy(Instantiate(*blast, at.position(), at.rotation()), 1.0f);
    SilenceWeapons();
    UIManager::instance->AddToReward(destroyPoints, EnemyKill::SpawnIndexOf(*this));
    mainCanvas->SetActive(false);
    transform().SetParent(nullptr, true);
    EnemyKill::RemoveMiniMapIcon(*this);
    SetEnabled(false);
    Invoke("Disable", 0.5f);
    dead = true;
}

void EnemyHealth::Disable() {
    EnemyKill::DisableSphereCollider(*this);
    Destroy(&gameObject());
}

}  // namespace ms
