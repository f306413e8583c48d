#include "enemies/EnemyKill.h"

#include <string>

#include "enemies/EnemyFireGroundedRobot.h"
#include "enemies/EnemyHealth.h"
#include "level/SpawnLocation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/standins/MiniMapIcon.h"
#include "platform/physicscomp/SphereCollider.h"

namespace ms {
namespace {

void ReportMissing(const Component& health, const char* what) {
    Log::Write(health.Type().Name() + " on '" + health.gameObject().name() + "': no " + what + "; skipped");
}

}  // namespace

void EnemyKill::ShareDeath(const Component& killer) {
    for (const auto& c : killer.gameObject().Components()) {
        if (c.get() == &killer) continue;
        if (c->Type().IsA(EnemyHealth::StaticType())) static_cast<EnemyHealth&>(*c).dead = true;
        if (c->Type().IsA(EnemyFireGroundedRobot::StaticType())) static_cast<EnemyFireGroundedRobot&>(*c).dead = true;
    }
}

int EnemyKill::SpawnIndexOf(const Component& health) {
    const SpawnLocation* location = health.GetComponent<SpawnLocation>();
    if (!location) {
        ReportMissing(health, "SpawnLocation, replacement uses spawn index 0");
        return 0;
    }
    return location->GetIndex();
}

void EnemyKill::RemoveMiniMapIcon(const Component& health) {
    MiniMapIcon* icon = health.GetComponent<MiniMapIcon>();
    if (!icon) {
        ReportMissing(health, "MiniMapIcon");
        return;
    }
    icon->Remove();
}

void EnemyKill::DisableSphereCollider(const Component& health) {
    SphereCollider* collider = health.GetComponent<SphereCollider>();
    if (!collider) {
        ReportMissing(health, "SphereCollider");
        return;
    }
    collider->SetEnabled(false);
}

}  // namespace ms
