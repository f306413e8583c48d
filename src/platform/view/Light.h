#pragma once

#include "platform/core/Component.h"

namespace ms {

// The scene's sun: a directional light shining along its object's forward, plus the sky, the
// ambient light and fog of the scene. The first active one in scene order counts. A fog density of
// zero or less means no fog. Ambient comes from the sky on faces turned up and from the ground on
// faces turned down; the fog colour is also the sky's horizon. Window light is what lit windows and
// lamp glass give off (black by day).
class Light : public Component {
    MS_COMPONENT(Light, Component)
public:
    static void Bind(TypeBuilder<Light>& t);

    Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1.0f;
    Color ambientColor{0.35f, 0.38f, 0.42f, 1};
    Color groundColor{0.22f, 0.21f, 0.20f, 1};
    Color skyColor{0.25f, 0.45f, 0.80f, 1};
    Color windowLight{0, 0, 0, 1};
    float cloudCover = 0.45f;
    Color fogColor{0.70f, 0.78f, 0.86f, 1};
    float fogDensity = 0.0f;
    bool shadows = true;
};

}  // namespace ms
