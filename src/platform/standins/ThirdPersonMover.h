#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

class Animator;
class CharacterController;

// The walking robot's controller: every frame it reads the "Horizontal" and "Vertical" axes as a
// move relative to the main camera's yaw (the active object tagged "MainCamera"; world axes when
// there is none), turns the object toward it at up to `turnSpeed` degrees per second, and walks it
// through the CharacterController on its object at up to `moveSpeed`, falling under `gravity`
// (units per second squared, downward) while in the air. Without a controller it moves the
// Transform and counts as grounded.
//
// It feeds the Animator on its object the layer-0 parameters "Forward" (0..1, the part of the move
// along the facing), "Turn" (-1..1, how far the move lies to the right or left, 1 for half a turn)
// and "OnGround"; other layers are left to other components.
class ThirdPersonMover : public Component {
    MS_COMPONENT(ThirdPersonMover, Component)
public:
    static void Bind(TypeBuilder<ThirdPersonMover>& t);

    float moveSpeed = 4.0f;
    float turnSpeed = 360.0f;
    float gravity = 20.0f;
    // Run state.
    float forwardAmount = 0.0f;
    float turnAmount = 0.0f;
    bool onGround = true;

    void OnEnable() override;
    void Update() override;

    // The move the axes ask for, in world space on the ground plane, at most 1 long.
    Vec3 DesiredMove(float horizontal, float vertical) const;

private:
    const Transform* MainCamera();

    Ref<Transform> camera_;
    float fallSpeed_ = 0.0f;
};

}  // namespace ms
