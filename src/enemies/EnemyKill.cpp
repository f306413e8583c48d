/*
 * Supplies the kill steps that enemy health components have in common, as static functions acting
 * on the object that holds the given component. ShareDeath marks the sibling health components;
 * the others look up one companion each and log and leave early when it is absent.
 */
#include "enemies/EnemyKill.h"

#include <string>

#include "enemies/EnemyFireGroundedRobot.h"
#include "enemies/EnemyHealth.h"
#include "enemies/ZombieAI.h"
#include "level/SpawnLocation.h"
#include "platform/core/Diagnostic.h"
#include "platform/core/GameObject.h"
#include "platform/physicscomp/SphereCollider.h"
#include "platform/standins/MiniMapIcon.h"

namespace ms {
namespace {

std::string Owner(const Component& health) { return health.Type().Name() + " on '" + health.gameObject().name() + "'"; }

}  // namespace

void EnemyKill::ShareDeath(const Component& killer) {
    for (const auto& c : killer.gameObject().Components()) {
        // The killer's own flag is left alone, so the caller has to set it itself.
        if (c.get() == &killer) continue;
        // EnemyHealth is abstract, so the test has to accept derived types; the same holds for the
        // cast that follows it.
        if (c->Type().IsA(EnemyHealth::StaticType())) static_cast<EnemyHealth&>(*c).dead = true;
        if (c->Type().IsA(EnemyFireGroundedRobot::StaticType())) static_cast<EnemyFireGroundedRobot&>(*c).dead = true;
        if (c->Type().IsA(ZombieAI::StaticType())) static_cast<ZombieAI&>(*c).dead = true;
    }
}

int EnemyKill::SpawnIndexOf(const Component& health) {
    const SpawnLocation* location = health.GetComponent<SpawnLocation>();
    MS_FAIL_COND_V(!location, 0, Owner(health), "no SpawnLocation, replacement uses spawn index 0; skipped");
    return location->GetIndex();
}

void EnemyKill::RemoveMiniMapIcon(const Component& health) {
    MiniMapIcon* icon = health.GetComponent<MiniMapIcon>();
    MS_FAIL_COND(!icon, Owner(health), "no MiniMapIcon; skipped");
    icon->Remove();
}

void EnemyKill::DisableSphereCollider(const Component& health) {
    SphereCollider* collider = health.GetComponent<SphereCollider>();
    MS_FAIL_COND(!collider, Owner(health), "no SphereCollider; skipped");
    collider->SetEnabled(false);
}

}  // namespace ms
