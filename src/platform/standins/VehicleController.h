#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsTypes.h"

namespace ms {

class PhysicsWorld;
class Rigidbody;

// Drives the Rigidbody on its object as a four-wheeled raycast vehicle. Each fixed step it reads
// the input layer: the throttle axis (W/S, the arrows, a stick) and the pads' trigger axes, the
// pedal buttons a HUD holds, and the steering axis and buttons. The accelerator drives forward;
// the brake slows a vehicle moving forward and, once it has stopped, drives it backward (and the
// accelerator brakes a vehicle rolling backward). With neither, the vehicle rolls to a stop.
//
// Wheels are given as connection points in the object's space (front ones steer); `acceleration`
// and the decelerations are per unit of mass, so a heavier body needs no retuning. A vehicle that
// has come to rest on its side or roof for `rightingDelay` seconds is set back on its wheels where
// it lies, `rightingLift` higher. With `boundsExtents` set (x and z half sizes round
// `boundsCenter`), it is held inside that area; with a y extent, a vehicle that falls below the
// area is put back where it last stood on its wheels.
class VehicleController : public Component {
    MS_COMPONENT(VehicleController, Component)
public:
    static void Bind(TypeBuilder<VehicleController>& t);

    std::vector<Vec3> frontWheels{{-1, 0.5f, 1.5f}, {1, 0.5f, 1.5f}};
    std::vector<Vec3> rearWheels{{-1, 0.5f, -1.5f}, {1, 0.5f, -1.5f}};
    bool frontDrive = true;
    bool rearDrive = true;
    float wheelRadius = 0.5f;
    float suspensionRestLength = 0.6f;
    float suspensionTravel = 0.5f;
    float suspensionStiffness = 20.0f;  // per unit of mass: compression under load is g / (wheels * this)
    float dampingCompression = 2.3f;
    float dampingRelaxation = 4.4f;
    float suspensionLoad = 4.0f;  // strongest spring force, as a multiple of the wheel's share of the weight
    float frictionSlip = 2.0f;
    float rollInfluence = 0.1f;

    float acceleration = 8.0f;        // units per second squared at full throttle
    float reverseAcceleration = 4.0f;
    float maxSpeed = 25.0f;           // units per second; the engine stops pushing beyond it
    float maxReverseSpeed = 8.0f;
    float brakeDeceleration = 14.0f;
    float rollingDeceleration = 1.0f;  // with no pedal pressed
    float maxSteerAngle = 32.0f;       // degrees
    float steerSpeed = 120.0f;         // degrees per second the wheels turn toward the asked angle

    float rightingDelay = 1.0f;
    float rightingLift = 1.0f;
    Vec3 boundsCenter;
    Vec3 boundsExtents;  // 0 on an axis: no limit on it

    std::string throttleAxis = "Vertical";
    std::string steerAxis = "Horizontal";
    std::string accelerateAxis = "Accelerate";  // pad triggers, 0..1
    std::string brakeAxis = "Brake";
    std::string accelerateButton = "Accelerate";  // the HUD's pedals and steering buttons
    std::string brakeButton = "Brake";
    std::string steerLeftButton = "SteerLeft";
    std::string steerRightButton = "SteerRight";

    // Run state, as of the last fixed step.
    float throttle = 0.0f;  // 0..1
    float brake = 0.0f;     // 0..1
    float steer = 0.0f;     // -1..1, asked
    float steerAngle = 0.0f;  // degrees, the wheels' present angle
    float forwardSpeed = 0.0f;
    int wheelsOnGround = 0;
    bool upright = true;

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

    bool HasVehicle() const;
    // Sets the vehicle back on its wheels at once, where it is.
    void Right();

private:
    PhysicsWorld* World() const;
    bool MakeVehicle();
    void ReadControls();
    VehicleControls Drive(float dt) const;
    void KeepInside(PhysicsWorld& world);
    void RightWhenStuck(PhysicsWorld& world, float dt);
    void PlaceUpright(PhysicsWorld& world, const Vec3& at);

    PhysicsWorld* madeIn_ = nullptr;
    BodyId bodyId_;
    VehicleId vehicle_;
    float stuckTime_ = 0.0f;
    Vec3 lastStanding_;
    bool hasStood_ = false;
};

}  // namespace ms
