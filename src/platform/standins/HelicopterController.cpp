/*
 * Turns player input into velocities for the Rigidbody on the same object. FixedUpdate reads the
 * stick, probes the ground, blends the present velocity toward the asked one and lets LimitClimb
 * bound the vertical part before it is written back. Update works per frame on what physics does
 * not need: the visual lean of the pivot and the missile trigger. The two meet in no shared
 * variable, so neither depends on the other having run first. OnEnable and OnDisable switch the
 * body between dynamic flight and a still, kinematic state.
 */
#include "platform/standins/HelicopterController.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/physicscomp/Physics.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/services/Platform.h"

namespace ms {
namespace {

// Ground is looked for this far below; anything deeper counts as no ground.
constexpr float kGroundProbe = 500.0f;
constexpr float kProbeRadius = 0.2f;

// Moves the fraction t of the gap, so the change is large at first and fades out. At response 3
// and a step of 0.02, t is 0.06, and a speed going from 0 to 18 gains 1.08 in the first step.
float Approach(float from, float to, float t) { return from + (to - from) * t; }

}  // namespace

void HelicopterController::Bind(TypeBuilder<HelicopterController>& t) {
    t.Field("forwardSpeed", &HelicopterController::forwardSpeed)
     .Field("backwardSpeed", &HelicopterController::backwardSpeed)
     .Field("climbSpeed", &HelicopterController::climbSpeed)
     .Field("turnSpeed", &HelicopterController::turnSpeed)
     .Field("response", &HelicopterController::response)
     .Field("minAltitude", &HelicopterController::minAltitude)
     .Field("ceiling", &HelicopterController::ceiling)
     .Field("maxTilt", &HelicopterController::maxTilt)
     .Field("tiltResponse", &HelicopterController::tiltResponse)
     .Field("tiltPivot", &HelicopterController::tiltPivot)
     .Field("groundMask", &HelicopterController::groundMask)
     .Field("missile", &HelicopterController::missile)
     .Field("muzzle", &HelicopterController::muzzle)
     .Field("missileRate", &HelicopterController::missileRate)
     .State("shotStamp", &HelicopterController::shotStamp)
     .State("altitude", &HelicopterController::altitude);
}

Rigidbody* HelicopterController::Body() const { return GetComponent<Rigidbody>(); }

// Gravity is off because FixedUpdate writes the vertical speed itself on each step. The velocities
// are cleared so that flight starts from rest, whatever the body did before.
void HelicopterController::OnEnable() {
    Rigidbody* body = Body();
    if (!body) return;
    body->useGravity = false;
    body->collisionDetection = "continuous";
    // It stays level: only the pivot leans, and yaw comes from the stick alone.
    body->freezeRotationX = body->freezeRotationZ = true;
    body->SetIsKinematic(false);
    body->SetVelocity({});
    body->SetAngularVelocity({});
}

// The velocities are cleared while the body is still dynamic, before it turns kinematic. The
// stored lean is reset together with the pivot's rotation; otherwise the next enable would start
// from the old angle and the pivot would jump.
void HelicopterController::OnDisable() {
    if (Rigidbody* body = Body()) {
        body->SetVelocity({});
        body->SetAngularVelocity({});
        body->SetIsKinematic(true);
    }
    tilt_ = {};
    if (Transform* pivot = tiltPivot.Get()) pivot->SetLocalRotation(Quat::Identity());
}

// The hit distance is how far the sphere's centre travelled, so the surface lies one radius
// deeper: from y 10 with a distance of 7.8 the ground is at 2.0. On a miss groundY is left
// untouched, and the caller's preset value stands.
bool HelicopterController::GroundBelow(const Vec3& from, float* groundY) const {
    ColliderHit hit;
    // Static geometry only: the body's own box and whatever flies or walks below do not count.
    if (!Physics::SphereCast(from, kProbeRadius, Vec3{0, -1, 0}, kGroundProbe, &hit,
                             static_cast<std::uint32_t>(groundMask), false, false)) {
        return false;
    }
    *groundY = from.y - hit.distance - kProbeRadius;
    return true;
}

// Dividing the remaining gap by dt gives the speed that reaches a limit exactly at the end of the
// step. With the floor at 2, y at 2.1 and dt 0.02, a wanted -8 becomes -5. At y 1 the gap asks for
// 50, which is cut to climbSpeed. The ceiling is applied last, so it wins if terrain lifts the
// floor above it. A dt of zero returns the wanted speed unchanged.
float HelicopterController::LimitClimb(float wanted, float y, float groundY, float dt) const {
    float vy = wanted;
    if (dt > 0) {
        const float floor = groundY + minAltitude;
        // Below the floor it climbs back at no more than its climb speed, so a ledge is not a jolt.
        if (y < floor) vy = std::max(vy, std::min((floor - y) / dt, climbSpeed));
        else vy = std::max(vy, (floor - y) / dt);
        vy = std::min(vy, (ceiling - y) / dt);
    }
    return vy;
}

void HelicopterController::FixedUpdate() {
    Rigidbody* body = Body();
    if (!body) return;
    const float dt = Time::fixedDeltaTime();
    const float h = Input::GetAxis("Horizontal");
    const float v = Input::GetAxis("Vertical");
    const float climb = (Input::GetButton("Rise") ? 1.0f : 0.0f) - (Input::GetButton("Fall") ? 1.0f : 0.0f);

    Vec3 heading = transform().forward();
    heading.y = 0;
    heading = heading.Normalized();
    const Vec3 wanted = heading * (v * (v > 0 ? forwardSpeed : backwardSpeed));
    // The clamp stops a long step or a high response from overshooting the asked velocity.
    const float t = std::clamp(response * dt, 0.0f, 1.0f);
    const Vec3 now = body->GetVelocity();

    const Vec3 position = body->position();
    float groundY = position.y - minAltitude;  // no ground found: nothing holds it up or down
    const bool hasGround = GroundBelow(position, &groundY);
    altitude = hasGround ? position.y - groundY : minAltitude;
    const float vy = LimitClimb(Approach(now.y, climb * climbSpeed, t), position.y, groundY, dt);

    body->SetVelocity({Approach(now.x, wanted.x, t), vy, Approach(now.z, wanted.z, t)});
    // Yaw is set outright in radians per second, without the blending used for movement, so
    // turning ends as soon as the stick is released.
    body->SetAngularVelocity({0.0f, h * turnSpeed * Platform::TurnSensitivity() * kDeg2Rad, 0.0f});
}

void HelicopterController::Update() {
    const float dt = Time::deltaTime();
    if (Transform* pivot = tiltPivot.Get(); pivot && dt > 0) {
        const float v = Input::GetAxis("Vertical");
        const float h = Input::GetAxis("Horizontal");
        // Full forward gives a pitch of +maxTilt and full right a roll of -maxTilt. The clamps
        // hold the lean to maxTilt even if an axis reads beyond 1.
        const Vec3 lean{maxTilt * std::clamp(v, -1.0f, 1.0f), 0.0f, -maxTilt * std::clamp(h, -1.0f, 1.0f)};
        tilt_ = Lerp(tilt_, lean, std::clamp(tiltResponse * dt, 0.0f, 1.0f));
        pivot->SetLocalEulerAngles(tilt_);
    }

    const float now = static_cast<float>(Time::time());
    // With a rate of 2, a shot at time 10 leaves the stamp at 12, and the next press counts once
    // the time is past 14.
    if (Input::GetButtonDown("FireMissile") && now > shotStamp + missileRate) {
        shotStamp = now;
        const Transform& from = *muzzle;
        Instantiate(*missile, from.position(), from.rotation());
        shotStamp += missileRate;
    }
}

}  // namespace ms
