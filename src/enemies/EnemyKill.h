#pragma once

#include "platform/core/Component.h"

namespace ms {

// Steps shared by the enemy health components at a kill. A companion component that a template
// lacks is skipped with a log line, so the kill still completes (points once, removal later).
class EnemyKill {
public:
    // An enemy dies once: the other health components on its object (a gunner carries the knock-down
    // health and the one the weapons look for, a zombie its own and that one) count it as dead from
    // this kill on.
    static void ShareDeath(const Component& killer);
    // The index of the spawn point the enemy came from; 0 without a SpawnLocation.
    static int SpawnIndexOf(const Component& health);
    // Takes the enemy's minimap icon off the map at once.
    static void RemoveMiniMapIcon(const Component& health);
    // Switches off the enemy's sphere collider.
    static void DisableSphereCollider(const Component& health);
};

}  // namespace ms
