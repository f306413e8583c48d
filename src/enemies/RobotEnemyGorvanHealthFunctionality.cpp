/*
 * Takes damage for one enemy, mirrors its health on the slider and, when the health is used up,
 * runs the kill once: blast, reward, icon removal, then removal of the object half a second later
 * through Disable. The dead flag makes later hits return before they change anything.
 */
#include "enemies/RobotEnemyGorvanHealthFunctionality.h"

#include "enemies/EnemyKill.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/ui/Slider.h"
#include "ui/UIManager.h"

namespace ms {

void RobotEnemyGorvanHealthFunctionality::Bind(TypeBuilder<RobotEnemyGorvanHealthFunctionality>& t) {
    t.Field("enemyHealth", &RobotEnemyGorvanHealthFunctionality::enemyHealth)
     .Field("mainCanvas", &RobotEnemyGorvanHealthFunctionality::mainCanvas)
     .Field("healthSlider", &RobotEnemyGorvanHealthFunctionality::healthSlider)
     .Field("blast", &RobotEnemyGorvanHealthFunctionality::blast)
     .Field("BlastLocation", &RobotEnemyGorvanHealthFunctionality::BlastLocation)
     .State("dead", &RobotEnemyGorvanHealthFunctionality::dead)
     .Field("destroyPoints", &RobotEnemyGorvanHealthFunctionality::destroyPoints)
     .Method("ReduceEnemyHealth", &RobotEnemyGorvanHealthFunctionality::ReduceEnemyHealth)
     .Method("Disable", &RobotEnemyGorvanHealthFunctionality::Disable);
}

void RobotEnemyGorvanHealthFunctionality::ReduceEnemyHealth(float damage) {
    if (dead) return;
    enemyHealth -= damage;
    healthSlider->SetValue(enemyHealth);
    // Exactly zero counts as a kill: with health 20, a hit of 19 leaves 1 and returns here, while
    // a hit of 20 goes on.
    if (enemyHealth > 0.0f) return;

    const Transform& at = BlastLocation->transform();
    Destroy(Instantiate(*blast, at.position(), at.rotation()), 1.0f);
    UIManager::instance->AddToReward(destroyPoints, EnemyKill::SpawnIndexOf(*this));
    mainCanvas->SetActive(false);
    transform().SetParent(nullptr, true);
    EnemyKill::RemoveMiniMapIcon(*this);
    SetEnabled(false);
    // The method is named by a string, so this must stay equal to the name given in Bind.
    Invoke("Disable", 0.5f);
    dead = true;
}

void RobotEnemyGorvanHealthFunctionality::Disable() {
    EnemyKill::DisableSphereCollider(*this);
    Destroy(&gameObject());
}

}  // namespace ms
