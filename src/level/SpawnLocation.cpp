/*
 * Registers the spawn index as a field and SetIndex as a method by name.
 */
#include "level/SpawnLocation.h"

#include "platform/core/Bind.h"

namespace ms {

void SpawnLocation::Bind(TypeBuilder<SpawnLocation>& t) {
    t.Field("spawnIndex", &SpawnLocation::spawnIndex).Method("SetIndex", &SpawnLocation::SetIndex);
}

}  // namespace ms
