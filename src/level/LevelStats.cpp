/*
 * Registers the level's time limit, points to win and intro scene lists as fields under their
 * names.
 */
#include "level/LevelStats.h"

#include "platform/core/Bind.h"

namespace ms {

void LevelStats::Bind(TypeBuilder<LevelStats>& t) {
    t.Field("time", &LevelStats::time)
     .Field("pointsToWin", &LevelStats::pointsToWin)
     .Field("animScene", &LevelStats::animScene)
     .Field("scenesTime", &LevelStats::scenesTime);
}

}  // namespace ms
