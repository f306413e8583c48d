#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Template.h"

namespace ms {

class Rigidbody;

// Flies its object like a helicopter through the Rigidbody on it. "Vertical" flies forward (up to
// `forwardSpeed`) and back (up to `backwardSpeed`) along the object's level heading, "Horizontal"
// turns it at up to `turnSpeed` degrees per second, and the input buttons "Rise" and "Fall" climb
// and descend at `climbSpeed`. The velocity closes `response` of the gap to the asked one per
// second, so with nothing held it comes to a hover and stays there: the body flies without
// gravity. It keeps at least `minAltitude` above the static geometry under it and never climbs
// above the world height `ceiling`; walls stop it because the body collides (continuously) with
// them. `tiltPivot`, when set, leans into the motion: nose down when flying forward, banked into
// turns, up to `maxTilt` degrees.
//
// Enabling it makes the body dynamic and flying; disabling it leaves the body kinematic and still,
// so a character mover on the same object can take over.
//
// While enabled it also fires one weapon: a fresh press of "FireMissile" spawns `missile` at
// `muzzle` when the game time is past `shotStamp` + `missileRate`; the stamp then ends one rate
// after the shot, so two shots are more than twice the rate apart.
class HelicopterController : public Component {
    MS_COMPONENT(HelicopterController, Component)
public:
    static void Bind(TypeBuilder<HelicopterController>& t);

    float forwardSpeed = 18.0f;
    float backwardSpeed = 8.0f;
    float climbSpeed = 8.0f;
    float turnSpeed = 60.0f;
    float response = 3.0f;
    float minAltitude = 2.0f;
    float ceiling = 60.0f;
    float maxTilt = 15.0f;
    float tiltResponse = 4.0f;
    Ref<Transform> tiltPivot;
    int groundMask = -1;  // layers that count as ground under it
    TemplateRef missile;
    Ref<Transform> muzzle;
    float missileRate = 2.0f;
    // Run state.
    float shotStamp = 0.0f;
    float altitude = 0.0f;  // above the ground found under it at the last step

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override;

    // The vertical speed allowed at height `y` with the ground at `groundY`, for an asked `wanted`
    // and a step of `dt`: never below the floor, never over the ceiling within one step.
    float LimitClimb(float wanted, float y, float groundY, float dt) const;

private:
    Rigidbody* Body() const;
    // Height of the static ground below `from`; false when there is none.
    bool GroundBelow(const Vec3& from, float* groundY) const;

    Vec3 tilt_;  // the pivot's current lean, degrees (x pitch, z roll)
};

}  // namespace ms
