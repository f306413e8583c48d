#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace ms {

// An enemy marker on the minimap, as the player reads it.
struct SeenEnemy {
    Vec3 offset;         // from the player, on the ground plane (y = 0)
    float distance = 0;  // on the ground plane
    float bearing = 0;   // degrees from the player's facing, -180..180, positive to the right
};

// What the autoplayer sees in one frame: the minimap (the player's place and facing at its centre,
// the enemy markers in range) and the main camera's heading.
struct BotView {
    double time = 0;
    bool mapShown = false;
    Vec3 centre;                    // the player, in the world
    float facingYaw = 0;            // degrees, 0 along +Z
    float mapRange = 0;             // world units from the map's centre to its edge
    Vec3 cameraForward{0, 0, 1};    // flat and unit length
    std::vector<SeenEnemy> enemies; // nearest first

    const SeenEnemy* Nearest() const { return enemies.empty() ? nullptr : &enemies.front(); }
    // The flat unit direction the player faces.
    Vec3 Facing() const;
};

}  // namespace ms
