#pragma once

#include "platform/core/Component.h"

namespace ms {

// A view into the scene. Of all enabled cameras the one with the highest `depth` draws (ties go to
// the first in scene order); follow, bike and flight cameras are just cameras on different objects.
// `clearColor` is the colour of the sky at the horizon.
class Camera : public Component {
    MS_COMPONENT(Camera, Component)
public:
    static void Bind(TypeBuilder<Camera>& t);

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float depth = 0.0f;
    Color clearColor{0.70f, 0.78f, 0.86f, 1};
};

}  // namespace ms
