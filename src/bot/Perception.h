#pragma once

#include <string>

#include "bot/BotView.h"
#include "platform/core/Object.h"

namespace ms {

class Button;
class MiniMap;
class Scene;
class Transform;

// Reads the screen the way a player does: the minimap's markers and centre, the main camera, and
// whether a HUD button is there to be pressed. Nothing else of the game is looked at.
class Perception {
public:
    // `enemySprite`: the marker image that shows an enemy on the minimap.
    explicit Perception(std::string enemySprite) : enemySprite_(std::move(enemySprite)) {}

    BotView Look(const Scene& scene) const;

    // The button at `path` when a finger could press it now (shown and interactable), else null.
    static Button* PressableButton(const Scene& scene, const std::string& path);

    // Every shown text on the screen that holds the button at `path` (its parent), joined.
    static std::string ScreenText(const Scene& scene, const std::string& path);

private:
    // Found once and kept while they stay shown, so a frame does not scan the whole scene.
    const MiniMap* ShownMap(const Scene& scene) const;
    const Transform* MainCamera(const Scene& scene) const;

    std::string enemySprite_;
    mutable Ref<MiniMap> map_;
    mutable Ref<Transform> camera_;
};

}  // namespace ms
