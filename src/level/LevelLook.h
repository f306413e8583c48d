#pragma once

#include "platform/core/Component.h"

namespace ms {

class Light;

// One time of day for a group of levels: where the sun stands and the colours of light, sky, fog
// and lit windows. The looks sit on children of the sun's object; when the level starts the one
// whose levels hold the current level is put on the sun's Light, so the twenty levels run from
// morning to night. Levels count from 1.
class LevelLook : public Component {
    MS_COMPONENT(LevelLook, Component)
public:
    static void Bind(TypeBuilder<LevelLook>& t);

    void Start() override;

    bool Covers(int level) const { return level >= firstLevel && level <= lastLevel; }
    // Puts this look on `light` and turns the light's object to the sun's angles.
    void ApplyTo(Light& light) const;

    int firstLevel = 1;
    int lastLevel = 20;
    Vec3 sunAngles{48, -35, 0};  // the sun object's rotation: pitch down from the horizon, heading
    Color sunColor{1.0f, 0.95f, 0.86f, 1};
    float intensity = 1.1f;
    Color ambientColor{0.42f, 0.46f, 0.52f, 1};
    Color groundColor{0.24f, 0.23f, 0.21f, 1};
    Color skyColor{0.25f, 0.45f, 0.80f, 1};
    Color fogColor{0.66f, 0.77f, 0.88f, 1};
    float fogDensity = 0.0035f;
    float cloudCover = 0.45f;
    Color windowLight{0, 0, 0, 1};
};

}  // namespace ms
