/*
 * Registers the camera's view angle, clip distances, draw order and background colour as fields
 * reachable by name.
 */
#include "platform/view/Camera.h"

#include "platform/core/Bind.h"

namespace ms {

void Camera::Bind(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
     .Field("nearClip", &Camera::nearClip)
     .Field("farClip", &Camera::farClip)
     .Field("depth", &Camera::depth)
     .Field("clearColor", &Camera::clearColor);
}

}  // namespace ms
