#pragma once

#include <string>

#include "bot/BotView.h"

namespace ms {

class Button;
class Scene;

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
    std::string enemySprite_;
};

}  // namespace ms
