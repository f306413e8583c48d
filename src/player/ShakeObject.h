#pragma once

#include "platform/core/Component.h"

namespace ms {

// Camera shake on the main camera: each frame of a shake moves the camera by a random offset in its
// world x and y. The offsets are not taken back; whatever places the camera next frame absorbs them.
class ShakeObject : public Component {
    MS_COMPONENT(ShakeObject, Component)
public:
    static void Bind(TypeBuilder<ShakeObject>& t);

    void Update() override;

    // A new shake replaces a running one.
    void ShakeCamera(float shakePower, float shakeDuration);

    // The shake of the active object tagged "MainCamera"; throws when there is none.
    static ShakeObject& OnMainCamera();

    float shakeTimer = 0.0f;
    float shakeAmount = 0.0f;
};

}  // namespace ms
