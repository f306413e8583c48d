#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

class GameObject;

// Per-level data on each level object under GameManager.Levels.
class LevelStats : public Component {
    MS_COMPONENT(LevelStats, Component)
public:
    static void Bind(TypeBuilder<LevelStats>& t);

    float time = 0.0f;  // time limit, seconds
    int pointsToWin = 0;
    std::vector<Ref<GameObject>> animScene;  // intro scenes, in the order they are shown
    std::vector<float> scenesTime;           // seconds each intro scene is shown
};

}  // namespace ms
