/*
 * Runs a raycast vehicle inside the physics world on behalf of a Rigidbody. Each fixed step makes
 * sure the vehicle exists, reads its state, turns input into pedals and steering, and hands the
 * forces from Drive to the world. KeepInside and RightWhenStuck then correct the body's pose where
 * needed, both through PlaceUpright when it must be set on its wheels. The fields madeIn_, bodyId_
 * and vehicle_ belong together: they name the world, body and vehicle of the last successful
 * creation, and HasVehicle checks them against the present ones.
 */
#include "platform/standins/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physicscomp/PhysicsScene.h"
#include "platform/physicscomp/PhysicsSystem.h"
#include "platform/physicscomp/Rigidbody.h"

namespace ms {
namespace {

// Below these the vehicle counts as at rest, for righting it.
constexpr float kRestSpeed = 0.6f;
constexpr float kRestSpin = 0.6f;
// Tilted further than 60 degrees from upright: on its side or roof.
constexpr float kUprightCos = 0.5f;
// Forward speed under which the brake pedal turns into reverse, and the accelerator stops braking.
constexpr float kStoppedSpeed = 0.5f;
// Used just to work out each wheel's share of the weight for the suspension limit.
constexpr float kGravity = 9.81f;

// The stronger of axis and button wins. A negative axis counts as zero, which lets one axis serve
// two pedals when the caller passes it negated for the second.
float Pedal(float axis, bool button) { return std::max(std::clamp(axis, 0.0f, 1.0f), button ? 1.0f : 0.0f); }

// Moves by a fixed amount and stops exactly at the target. From 0 to 32 degrees at 120 per second
// and a step of 0.02, it adds 2.4 at a time and arrives on the 14th step. The step must not be
// negative, or the value would move away from the target.
float Approach(float from, float to, float step) {
    if (from < to) return std::min(from + step, to);
    return std::max(from - step, to);
}

}  // namespace

void VehicleController::Bind(TypeBuilder<VehicleController>& t) {
    t.Field("frontWheels", &VehicleController::frontWheels)
     .Field("rearWheels", &VehicleController::rearWheels)
     .Field("frontDrive", &VehicleController::frontDrive)
     .Field("rearDrive", &VehicleController::rearDrive)
     .Field("wheelRadius", &VehicleController::wheelRadius)
     .Field("suspensionRestLength", &VehicleController::suspensionRestLength)
     .Field("suspensionTravel", &VehicleController::suspensionTravel)
     .Field("suspensionStiffness", &VehicleController::suspensionStiffness)
     .Field("dampingCompression", &VehicleController::dampingCompression)
     .Field("dampingRelaxation", &VehicleController::dampingRelaxation)
     .Field("suspensionLoad", &VehicleController::suspensionLoad)
     .Field("frictionSlip", &VehicleController::frictionSlip)
     .Field("rollInfluence", &VehicleController::rollInfluence)
     .Field("acceleration", &VehicleController::acceleration)
     .Field("reverseAcceleration", &VehicleController::reverseAcceleration)
     .Field("maxSpeed", &VehicleController::maxSpeed)
     .Field("maxReverseSpeed", &VehicleController::maxReverseSpeed)
     .Field("brakeDeceleration", &VehicleController::brakeDeceleration)
     .Field("rollingDeceleration", &VehicleController::rollingDeceleration)
     .Field("maxSteerAngle", &VehicleController::maxSteerAngle)
     .Field("steerSpeed", &VehicleController::steerSpeed)
     .Field("rightingDelay", &VehicleController::rightingDelay)
     .Field("rightingLift", &VehicleController::rightingLift)
     .Field("boundsCenter", &VehicleController::boundsCenter)
     .Field("boundsExtents", &VehicleController::boundsExtents)
     .Field("throttleAxis", &VehicleController::throttleAxis)
     .Field("steerAxis", &VehicleController::steerAxis)
     .Field("accelerateAxis", &VehicleController::accelerateAxis)
     .Field("brakeAxis", &VehicleController::brakeAxis)
     .Field("accelerateButton", &VehicleController::accelerateButton)
     .Field("brakeButton", &VehicleController::brakeButton)
     .Field("steerLeftButton", &VehicleController::steerLeftButton)
     .Field("steerRightButton", &VehicleController::steerRightButton)
     .State("throttle", &VehicleController::throttle)
     .State("brake", &VehicleController::brake)
     .State("steer", &VehicleController::steer)
     .State("steerAngle", &VehicleController::steerAngle)
     .State("forwardSpeed", &VehicleController::forwardSpeed)
     .State("wheelsOnGround", &VehicleController::wheelsOnGround)
     .State("upright", &VehicleController::upright)
     .Method("Right", &VehicleController::Right);
}

PhysicsWorld* VehicleController::World() const {
    PhysicsSystem* system = PhysicsSystem::Current();
    PhysicsScene* scene = system ? system->SceneFor(gameObject().scene()) : nullptr;
    return scene ? &scene->World() : nullptr;
}

// A vehicle counts only while its world and body are still the ones it was made for; if the
// Rigidbody gets a new body, the ids differ and MakeVehicle builds another. madeIn_ is merely
// compared here, so callers can follow that pointer once this returns true.
bool VehicleController::HasVehicle() const {
    const PhysicsWorld* world = World();
    const Rigidbody* rb = GetComponent<Rigidbody>();
    return world && world == madeIn_ && rb && rb->WorldBody() == bodyId_ && world->HasVehicle(vehicle_);
}

void VehicleController::OnEnable() {
    stuckTime_ = 0.0f;
    // A standing place from an earlier enable must not be used to bring the vehicle back.
    hasStood_ = false;
    steerAngle = 0.0f;
    // The Rigidbody may come later in the object's list; then the first step makes the vehicle.
    MakeVehicle();
}

void VehicleController::OnDisable() {
    if (HasVehicle()) madeIn_->RemoveVehicle(vehicle_);
    vehicle_ = {};
    madeIn_ = nullptr;
    bodyId_ = {};
}

// Returns at once if the vehicle exists, so FixedUpdate can call it every step. A missing,
// inactive or kinematic body just yields false and is tried again next step. The wheel and
// suspension fields are copied into the description here, so changing them later has no effect on
// a vehicle already made, whereas the speed, pedal and steering fields are read on each step.
bool VehicleController::MakeVehicle() {
    if (HasVehicle()) return true;
    PhysicsWorld* world = World();
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (!world || !rb || !rb->IsActiveAndEnabled() || !rb->HasBody() || rb->isKinematic) return false;
    VehicleDesc d;
    for (const Vec3& p : frontWheels) d.wheels.push_back({p, true, frontDrive});
    for (const Vec3& p : rearWheels) d.wheels.push_back({p, false, rearDrive});
    d.wheelRadius = wheelRadius;
    d.suspensionRestLength = suspensionRestLength;
    d.suspensionTravel = suspensionTravel;
    d.suspensionStiffness = suspensionStiffness;
    d.dampingCompression = dampingCompression;
    d.dampingRelaxation = dampingRelaxation;
    d.frictionSlip = frictionSlip;
    d.rollInfluence = rollInfluence;
    // With mass 100 and four wheels, each carries 245.25; a suspensionLoad of 4 then allows 981
    // per spring. An empty wheel list would otherwise divide by zero.
    const float share = d.wheels.empty() ? 0.0f : rb->mass * kGravity / float(d.wheels.size());
    d.maxSuspensionForce = std::max(suspensionLoad, 0.0f) * share;
    vehicle_ = world->AddVehicle(rb->WorldBody(), d);
    if (!vehicle_.IsValid()) {
        // Logged by the world; the controller stays off until the object is enabled again.
        SetEnabled(false);
        return false;
    }
    madeIn_ = world;
    bodyId_ = rb->WorldBody();
    return true;
}

// The throttle axis feeds both pedals: -0.4 gives no throttle and a brake of 0.4. Sources for a
// pedal are not added, the strongest one counts. Steering does add stick and buttons before the
// clamp, and holding both buttons cancels out.
void VehicleController::ReadControls() {
    const float axis = Input::GetAxis(throttleAxis);
    throttle = std::max(Pedal(axis, Input::GetButton(accelerateButton)), Pedal(Input::GetAxis(accelerateAxis), false));
    brake = std::max(Pedal(-axis, Input::GetButton(brakeButton)), Pedal(Input::GetAxis(brakeAxis), false));
    const float buttons = (Input::GetButton(steerRightButton) ? 1.0f : 0.0f) - (Input::GetButton(steerLeftButton) ? 1.0f : 0.0f);
    steer = std::clamp(Input::GetAxis(steerAxis) + buttons, -1.0f, 1.0f);
}

// Chooses between braking and pushing from the pedals and the measured forwardSpeed, so
// ReadVehicle and ReadControls must have run in this step. Steering goes out in radians.
VehicleControls VehicleController::Drive(float dt) const {
    const Rigidbody* rb = GetComponent<Rigidbody>();
    const float mass = rb ? rb->mass : 1.0f;
    int driven = 0;
    if (frontDrive) driven += int(frontWheels.size());
    if (rearDrive) driven += int(rearWheels.size());
    const int wheels = std::max(1, int(frontWheels.size() + rearWheels.size()));
    // The engine's force is shared by the driven wheels; a brake is an impulse per wheel and step.
    const auto engine = [&](float accel) { return driven > 0 ? mass * accel / float(driven) : 0.0f; };
    // Braking is spread over all wheels, driven or not. For mass 100, a deceleration of 14, dt
    // 0.02 and four wheels, each gets an impulse of 7. The count is at least 1 to avoid dividing
    // by zero.
    const auto braking = [&](float decel) { return mass * decel * dt / float(wheels); };

    VehicleControls c;
    c.steer = steerAngle * kDeg2Rad;
    const float v = forwardSpeed;
    // The order decides when both pedals are held: rolling backward the accelerator brakes, moving
    // forward the brake pedal does, and near standstill the two are subtracted. At a speed of 0.3
    // with the brake fully pressed, push is -1 and the vehicle reverses.
    if (throttle > 0.0f && v < -kStoppedSpeed) {
        c.brake = braking(brakeDeceleration * throttle);
    } else if (brake > 0.0f && v > kStoppedSpeed) {
        c.brake = braking(brakeDeceleration * brake);
    } else if (throttle > 0.0f || brake > 0.0f) {
        const float push = throttle - brake;
        // Past its top speed the vehicle gets neither engine force nor brake from here, so it
        // coasts back under the limit.
        if (push > 0.0f && v < maxSpeed) c.engineForce = engine(acceleration * push);
        if (push < 0.0f && v > -maxReverseSpeed) c.engineForce = engine(reverseAcceleration * push);
    } else {
        c.brake = braking(rollingDeceleration);
    }
    return c;
}

void VehicleController::FixedUpdate() {
    if (!MakeVehicle()) return;
    PhysicsWorld& world = *madeIn_;
    const float dt = Time::deltaTime();
    const VehicleState state = world.ReadVehicle(vehicle_);
    forwardSpeed = state.forwardSpeed;
    wheelsOnGround = state.wheelsOnGround;
    ReadControls();
    // Only the wheel angle is smoothed; steer itself jumps to the asked value. A negative
    // steerSpeed is treated as zero, since Approach needs a step that is not negative.
    steerAngle = Approach(steerAngle, steer * maxSteerAngle, std::max(steerSpeed, 0.0f) * dt);
    world.SetVehicleControls(vehicle_, Drive(dt));
    // KeepInside still sees the upright flag from the previous step, because RightWhenStuck
    // updates it afterwards. RightWhenStuck reads the body again and so works from any corrected
    // pose.
    KeepInside(world);
    RightWhenStuck(world, dt);
}

void VehicleController::KeepInside(PhysicsWorld& world) {
    const PhysicsWorld::BodyState s = world.ReadBody(bodyId_);
    Vec3 p = s.pose.position;
    Vec3 v = s.velocity;
    bool moved = false;
    // Puts a coordinate back on the edge it crossed and removes just the outward part of the
    // velocity. With centre 0 and extent 50, a position of 50.4 moving at 6 becomes 50 at 0, while
    // a velocity pointing inward is kept.
    const auto hold = [&](float& pos, float& vel, float center, float extent) {
        if (!(extent > 0.0f)) return;
        if (pos < center - extent) {
            pos = center - extent;
            vel = std::max(vel, 0.0f);
            moved = true;
        } else if (pos > center + extent) {
            pos = center + extent;
            vel = std::min(vel, 0.0f);
            moved = true;
        }
    };
    hold(p.x, v.x, boundsCenter.x, boundsExtents.x);
    hold(p.z, v.z, boundsCenter.z, boundsExtents.z);
    // Height has a lower limit only. Before the vehicle has stood anywhere, it goes to the
    // centre's height at its present x and z, already held inside by the calls above. The early
    // return keeps the old position p from being written over the new pose.
    if (boundsExtents.y > 0.0f && p.y < boundsCenter.y - boundsExtents.y) {
        PlaceUpright(world, hasStood_ ? lastStanding_ : Vec3{p.x, boundsCenter.y, p.z});
        return;
    }
    if (moved) {
        world.SetBodyPose(bodyId_, {p, s.pose.rotation});
        world.SetVelocity(bodyId_, v);
    }
    // Wheel contact alone is not enough, since a tilted vehicle can touch with one wheel. The
    // position is stored after clamping, so it lies within the limited axes.
    if (wheelsOnGround > 0 && upright) {
        lastStanding_ = p;
        hasStood_ = true;
    }
}

void VehicleController::RightWhenStuck(PhysicsWorld& world, float dt) {
    const PhysicsWorld::BodyState s = world.ReadBody(bodyId_);
    // The y part of the rotated up axis is the cosine of the tilt: 45 degrees gives 0.71 and
    // counts as upright, 70 degrees gives 0.34 and does not.
    upright = (s.pose.rotation * Vec3::Up()).y >= kUprightCos;
    const bool resting = s.velocity.Length() < kRestSpeed && s.angularVelocity.Length() < kRestSpin;
    // Any movement or an upright pose restarts the count, so rightingDelay measures unbroken rest.
    if (upright || !resting) {
        stuckTime_ = 0.0f;
        return;
    }
    stuckTime_ += dt;
    if (stuckTime_ >= rightingDelay) PlaceUpright(world, s.pose.position);
}

void VehicleController::PlaceUpright(PhysicsWorld& world, const Vec3& at) {
    const Quat r = world.BodyPose(bodyId_).rotation;
    // Keep the heading: the forward axis on the ground plane, or the up axis when it points straight up or down.
    Vec3 f = r * Vec3::Forward();
    f.y = 0;
    // The limit means a level part shorter than 0.01, too small for a dependable heading. Forward
    // and up are perpendicular, so when one is nearly vertical the other is nearly level; the
    // identity is left for a rotation that yields neither.
    if (f.SqrLength() < 1e-4f) {
        f = r * Vec3::Up();
        f.y = 0;
    }
    const Quat heading = f.SqrLength() < 1e-8f ? Quat::Identity() : Quat::LookRotation(f.Normalized());
    world.SetBodyPose(bodyId_, {at + Vec3::Up() * rightingLift, heading});
    // Both velocities are cleared so the old motion does not carry over as the vehicle drops from
    // its lifted position. Resetting the timer and the flag makes the stuck check start afresh.
    world.SetVelocity(bodyId_, {});
    world.SetAngularVelocity(bodyId_, {});
    stuckTime_ = 0.0f;
    upright = true;
}

// Skips the tilt and rest checks and the delay, and does nothing when no vehicle can be made.
void VehicleController::Right() {
    if (!MakeVehicle()) return;
    PlaceUpright(*madeIn_, madeIn_->BodyPose(bodyId_).position);
}

}  // namespace ms
