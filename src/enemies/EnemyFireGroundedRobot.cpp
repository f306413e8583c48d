/*
 * Keeps the robot gunner's health and runs its death in delayed steps. OnEnable fetches the
 * shooter on the same object, and through it ReduceEnemyHealth reaches the mover's animator and
 * the navigation agent. The kill settles points and the dead flag first, then stops animation and
 * movement, and Disable follows to spawn the blast and schedule the removal.
 */
#include "enemies/EnemyFireGroundedRobot.h"

#include "enemies/EnemyKill.h"
#include "enemies/EnemyRobotMover.h"
#include "enemies/EnemyRobotShooter.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/animationcomp/Animator.h"
#include "platform/navigationcomp/NavMeshAgent.h"
#include "platform/ui/Slider.h"
#include "ui/UIManager.h"

namespace ms {

void EnemyFireGroundedRobot::Bind(TypeBuilder<EnemyFireGroundedRobot>& t) {
    t.Field("enemyHealth", &EnemyFireGroundedRobot::enemyHealth)
     .Field("mainCanvas", &EnemyFireGroundedRobot::mainCanvas)
     .Field("healthSlider", &EnemyFireGroundedRobot::healthSlider)
     .Field("blast", &EnemyFireGroundedRobot::blast)
     .State("dead", &EnemyFireGroundedRobot::dead)
     .Field("destroyPoints", &EnemyFireGroundedRobot::destroyPoints)
     .State("eRS", &EnemyFireGroundedRobot::eRS)
     .Method("ReduceEnemyHealth", &EnemyFireGroundedRobot::ReduceEnemyHealth)
     .Method("Disable", &EnemyFireGroundedRobot::Disable)
     .Method("MyUpdate", &EnemyFireGroundedRobot::MyUpdate);
}

void EnemyFireGroundedRobot::OnEnable() { eRS = GetComponent<EnemyRobotShooter>(); }

void EnemyFireGroundedRobot::ReduceEnemyHealth(float damage) {
    // Keeps the kill single: at 100 health a hit of 500 leaves -400 and runs the steps below, and
    // later hits end here.
    if (dead) return;
    enemyHealth -= damage;
    healthSlider->SetValue(enemyHealth);
    if (enemyHealth > 0.0f) return;
    EnemyKill::ShareDeath(*this);

    UIManager::instance->AddToReward(destroyPoints, EnemyKill::SpawnIndexOf(*this));
    dead = true;
    mainCanvas->SetActive(false);
    transform().SetParent(nullptr, true);
    EnemyKill::RemoveMiniMapIcon(*this);

    // The shooter fills eRM and agent in its Start, so that must have run before a kill can get
    // through these lines.
    EnemyRobotShooter& shooter = *eRS;
    Animator& animator = *shooter.eRM->animator;
    animator.SetBool("Shoot", false);
    animator.SetTrigger("Dead");

    shooter.eRM->SetEnabled(false);
    shooter.agent->SetEnabled(false);
    SetEnabled(false);
    Invoke("Disable", 2.0f);
}

void EnemyFireGroundedRobot::Disable() {
    EnemyKill::DisableSphereCollider(*this);
    // This explosion is left to the template to clear up.
    Instantiate(*blast, transform().position(), transform().rotation());
    Destroy(&gameObject(), 3.0f);
}

void EnemyFireGroundedRobot::MyUpdate() {
    healthSlider->SetValue(enemyHealth);
    if (!eRS->playerTarget) return;
    // The bar faces the parent of the player's transform; when there is no parent it keeps its
    // last rotation.
    if (const Transform* aim = eRS->playerTarget->parent()) mainCanvas->transform().LookAt(*aim);
}

}  // namespace ms
