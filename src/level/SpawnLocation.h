#pragma once

#include "platform/core/Component.h"

namespace ms {

// The spawn point an enemy came from, so that its replacement appears there again.
class SpawnLocation : public Component {
    MS_COMPONENT(SpawnLocation, Component)
public:
    static void Bind(TypeBuilder<SpawnLocation>& t);

    void SetIndex(int index) { spawnIndex = index; }
    int GetIndex() const { return spawnIndex; }

    int spawnIndex = 0;
};

}  // namespace ms
