#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

// Trails `target` from behind and above: in the late phase the object moves toward the point
// `distance` behind the target (along the target's facing on the ground plane) and `height` above
// it, closing `smoothing` of the gap per second (0 or less: at once), then looks at the point
// `lookAtHeight` above the target. Without a target it stays put.
class FollowCamera : public Component {
    MS_COMPONENT(FollowCamera, Component)
public:
    static void Bind(TypeBuilder<FollowCamera>& t);

    Ref<Transform> target;
    float distance = 6.0f;
    float height = 3.0f;
    float smoothing = 5.0f;
    float lookAtHeight = 1.5f;

    void LateUpdate() override;

    // Where the camera heads for the target's current pose.
    Vec3 WantedPosition(const Transform& followed) const;
    // Moves straight to the wanted pose (after a cut, for example).
    void Snap();
};

}  // namespace ms
