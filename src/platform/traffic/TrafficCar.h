#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ms {

class Rigidbody;
class TrafficSpawner;

// A road-traffic car, on the car's root beside its Rigidbody. The scene's TrafficSpawner drives it
// along the lanes; the car only keeps its size, its pace and its place on the road.
//
// A car whose body is made kinematic (a kill freezes it) counts as a wreck: it stands where it is and
// the cars behind wait. Once its body is dynamic again the spawner takes it off the road as a spare
// car and later puts it back where the player cannot see it.
//
// Missiles: a collider tagged "Missile" that enters a trigger volume of the car calls
// ReduceEnemyHealth(50) on the first CarDamage on the car or below it.
class TrafficCar : public Component {
    MS_COMPONENT(TrafficCar, Component)
public:
    static void Bind(TypeBuilder<TrafficCar>& t);

    enum State { kParked = 0, kDriving = 1, kCrossing = 2, kWrecked = 3 };

    float length = 4.4f;       // along its forward axis, bumper to bumper
    float width = 2.0f;
    float speedFactor = 1.0f;  // part of each lane's top speed this car drives at
    float acceleration = 3.0f;
    float braking = 8.0f;
    // Run state.
    int state = kParked;
    int lane = -1;          // the lane it drives or waits on; the lane it came from while crossing
    float distance = 0.0f;  // of its centre along `lane`
    float speed = 0.0f;

    static constexpr float kMissileDamage = 50.0f;

    void OnTriggerEnter(const Contact& contact) override;

    float HalfLength() const { return length * 0.5f; }
    // Where the spawner last put it, and its heading (unit, ground plane).
    const Vec3& RoadPosition() const { return roadPosition_; }
    const Vec3& Heading() const { return heading_; }
    Rigidbody* Body() const;

private:
    friend class TrafficSpawner;

    // Crossing a junction: a curve from the end of `lane` to the start of `nextLane`.
    int slot_ = -1;  // index in the spawner's list
    int junction_ = -1;
    int nextLane_ = -1;
    Vec3 curve_[3];
    float curveLength_ = 0.0f;
    float crossed_ = 0.0f;
    float waited_ = 0.0f;
    float held_ = 0.0f;    // seconds its body has been held off its place on the road  // seconds at the head of its lane waiting for the junction
    bool queued_ = false;
    bool physical_ = true;  // its body and colliders are on
    std::uint32_t draws_ = 0;  // choices made so far: each one gets its own number
    Vec3 roadPosition_;
    Vec3 heading_ = Vec3::Forward();
};

}  // namespace ms
