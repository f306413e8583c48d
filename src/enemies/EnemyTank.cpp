/*
 * Turns a tank towards the player, fires rockets in range and gives it burnt materials at the
 * kill. FixedUpdate sets the target, the facing and playerPos, and Update reads them for the bar
 * and the range test. Start prepares the material list that DestroyedMeshColor hands out, so it
 * has to run before a kill. The wreck stays for three seconds, during which dead holds back
 * rockets and further hits.
 */
#include "enemies/EnemyTank.h"

#include "enemies/EnemyKill.h"
#include "level/GameManager.h"
#include "level/SceneLookups.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/ui/Slider.h"
#include "platform/view/MeshRenderer.h"
#include "ui/UIManager.h"

namespace ms {
namespace {

constexpr float kBlastLifetime = 2.0f;
constexpr float kRemovalDelay = 3.0f;
constexpr int kTurretParts = 2;
constexpr int kRunningGearParts = 7;

MeshRenderer& MeshOf(const Transform& part) {
    return Need(part.gameObject().GetComponent<MeshRenderer>(), "MeshRenderer on '" + part.gameObject().name() + "'");
}

}  // namespace

void EnemyTank::Bind(TypeBuilder<EnemyTank>& t) {
    t.Field("rocket", &EnemyTank::rocket)
     .Field("WeaponsPivot", &EnemyTank::WeaponsPivot)
     .Field("maxRange", &EnemyTank::maxRange)
     .Field("tankHealth", &EnemyTank::tankHealth)
     .Field("mainCanvas", &EnemyTank::mainCanvas)
     .Field("healthSlider", &EnemyTank::healthSlider)
     .Field("target", &EnemyTank::target)
     .Field("blast", &EnemyTank::blast)
     .State("playerPos", &EnemyTank::playerPos)
     .Field("fireRate", &EnemyTank::fireRate)
     .State("dead", &EnemyTank::dead)
     .State("nextFireTime", &EnemyTank::nextFireTime)
     .State("isInRange", &EnemyTank::isInRange)
     .Field("destroyPoints", &EnemyTank::destroyPoints)
     .State("tankMaterials", &EnemyTank::tankMaterials)
     .Field("damageMat", &EnemyTank::damageMat)
     .Method("ReduceEnemyHealth", &EnemyTank::ReduceEnemyHealth)
     .Method("DestroyedMeshColor", &EnemyTank::DestroyedMeshColor);
}

void EnemyTank::Start() {
    // The hull keeps its own list; the burnt one is a copy with the first entry swapped.
    tankMaterials = MeshOf(ChildAt(transform(), 0, "EnemyTank hull (child 0)")).materials;
    At(tankMaterials, 0, "EnemyTank hull materials") = At(damageMat, 0, "EnemyTank.damageMat");
}

void EnemyTank::FixedUpdate() {
    target = &GameManager::instance->activePlayer->transform();
    const Transform& aim = *target;
    transform().LookAt(aim);
    playerPos = aim.position() - transform().position();
}

void EnemyTank::Update() {
    if (target) mainCanvas->transform().LookAt(*target);
    // Compares squared lengths, so a maxRange of 900 means 30 units.
    isInRange = playerPos.SqrLength() < maxRange;
    if (!isInRange) return;
    const float now = static_cast<float>(Time::time());
    if (now > nextFireTime) {
        // Timing starts from the current shot, so time spent out of range brings one rocket at
        // once and not a burst.
        nextFireTime = now;
        if (!dead) {
            // Rockets leave from the first pivot only; further entries in the list are not used
            // here.
            const Transform& pivot = At(WeaponsPivot, 0, "EnemyTank.WeaponsPivot")->transform();
            Instantiate(*rocket, pivot.position(), pivot.rotation());
        }
        nextFireTime += fireRate;
    }
}

void EnemyTank::ReduceEnemyHealth(float damage) {
    if (dead) return;
    tankHealth -= damage;
    healthSlider->SetValue(tankHealth);
    if (tankHealth > 0.0f) return;

    UIManager::instance->AddToReward(destroyPoints, EnemyKill::SpawnIndexOf(*this));
    ::ms::Destroy(Instantiate(*blast, transform().position(), transform().rotation()), kBlastLifetime);
    dead = true;
    // Drops the overshoot: with 20 health left, a hit of 50 sends -30 to the slider, and the
    // stored health ends at 0.
    tankHealth = 0.0f;
    DestroyedMeshColor();
    ::ms::Destroy(&gameObject(), kRemovalDelay);
    EnemyKill::RemoveMiniMapIcon(*this);
}

// Relies on a fixed child order: child 0 is one mesh, child 1 holds at least two parts, and
// children 2 to 5 hold at least seven each. That makes 1 + 2 + 4 * 7 = 31 meshes, each needing a
// MeshRenderer, so a change to the template's hierarchy has to be matched here and in the two part
// counts.
void EnemyTank::DestroyedMeshColor() {
    const Transform& root = transform();
    MeshOf(ChildAt(root, 0, "EnemyTank child 0")).materials = tankMaterials;
    const Transform& turret = ChildAt(root, 1, "EnemyTank child 1");
    for (int i = 0; i < kTurretParts; ++i) MeshOf(ChildAt(turret, i, "EnemyTank child 1 part")).materials = tankMaterials;
    for (int i = 0; i < kRunningGearParts; ++i) {
        for (int group = 2; group <= 5; ++group) {
            const Transform& parts = ChildAt(root, group, "EnemyTank part group");
            MeshOf(ChildAt(parts, i, "EnemyTank part")).materials = tankMaterials;
        }
    }
}

}  // namespace ms
