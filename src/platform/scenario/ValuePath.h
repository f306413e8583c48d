#pragma once

#include <string>
#include <string_view>

#include "platform/scenario/PathValue.h"

namespace ms {

class Scene;

// Reads and writes values by dotted path, as test scripts name them:
//   "GameManager.playerHealth"            a field of the first GameManager in scene order
//   "GameManager.warning.gameObject.active" following references
//   "/HUD/Points.Text.text"               an object by its path from the scene root, then a component
//   "Time.timeScale", "Scene.name"        engine values
//   "Robot.position.x", "Levels.child[3]", "GameManager.enemies[0]", "GameManager.enemies.length"
// A path that cannot be followed reports the segment where it broke.
class ValuePath {
public:
    // False with `error` naming the broken segment.
    static bool Read(const Scene& scene, std::string_view path, PathValue& out, std::string& error);
    static bool Write(const Scene& scene, std::string_view path, const PathValue& value, std::string& error);
};

}  // namespace ms
