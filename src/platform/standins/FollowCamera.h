#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

// Trails `target` from behind and above: in the late phase the rig point moves toward the point
// `distance` behind the target (along the target's facing on the ground plane) and `height` above
// it, closing `smoothing` of the gap per second (0 or less: at once), and the camera looks at the
// point `lookAtHeight` above the target. Without a target it stays put.
//
// The camera keeps its line of sight: a sphere of `collisionRadius` is swept from the look point
// toward the rig point, and when static geometry on `layerMask` comes between, the camera moves in
// to where the sphere first touches, at once. When the way clears it eases back out at
// `returnSpeed` metres per second. Triggers and colliders riding bodies (the target itself, enemies)
// never push it in. Should the clear arm get shorter than `minDistance`, it also swings up over the
// look point, to look down on the target rather than into its back; that arm is swept too, so the
// camera never ends inside a collider.
class FollowCamera : public Component {
    MS_COMPONENT(FollowCamera, Component)
public:
    static void Bind(TypeBuilder<FollowCamera>& t);

    Ref<Transform> target;
    float distance = 6.0f;
    float height = 3.0f;
    float smoothing = 5.0f;
    float lookAtHeight = 1.5f;
    // A little more than the distance to the corners of the near plane keeps walls out of view.
    float collisionRadius = 0.5f;
    float minDistance = 1.5f;
    float returnSpeed = 4.0f;
    int layerMask = -1;  // one bit per object layer; all of them by default

    void OnEnable() override;
    void LateUpdate() override;

    // Where the camera heads for the target's current pose, obstacles aside.
    Vec3 WantedPosition(const Transform& followed) const;
    // The point the camera looks at.
    Vec3 LookPoint(const Transform& followed) const;
    // Moves straight to the wanted pose, or as near it as the geometry allows (after a cut, for example).
    void Snap();

private:
    // How far a sphere of `collisionRadius` gets from `from` along `direction`, up to `length`.
    float ClearLength(const Vec3& from, const Vec3& direction, float length) const;
    // Puts the camera on the arm from `look` toward `rig`, no farther out than `arm_` nor than
    // the way is clear, and faces `look`.
    void Place(const Vec3& look, const Vec3& rig, float dt);

    Vec3 rig_;
    bool placed_ = false;  // rig_ and arm_ hold a previous frame's values
    float arm_ = 0.0f;     // the eased arm length, short of any obstacle
};

}  // namespace ms
