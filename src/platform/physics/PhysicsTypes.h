#pragma once

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/CollisionLayer.h"

// Plain data shared by the physics layer and the components built on it. Nothing here depends on
// Bullet, so component code can include it freely.
namespace ms {

// Handles are never reused within a world, so a stale handle simply stops resolving.
struct BodyId {
    std::uint32_t value = 0;
    constexpr bool IsValid() const { return value != 0; }
    constexpr auto operator<=>(const BodyId&) const = default;
};

struct ColliderId {
    std::uint32_t value = 0;
    constexpr bool IsValid() const { return value != 0; }
    constexpr auto operator<=>(const ColliderId&) const = default;
};

// A wheeled vehicle riding a body.
struct VehicleId {
    std::uint32_t value = 0;
    constexpr bool IsValid() const { return value != 0; }
    constexpr auto operator<=>(const VehicleId&) const = default;
};

constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

struct Pose {
    Vec3 position;
    Quat rotation;
};

// How AddForce/AddTorque interpret their vector, as in the usual component engines.
enum class ForceMode {
    Force,           // mass * distance / time^2, spread over the next step
    Acceleration,    // distance / time^2, ignores mass
    Impulse,         // mass * distance / time, applied at once
    VelocityChange,  // distance / time, applied at once, ignores mass
};

struct BodyDesc {
    void* owner = nullptr;  // e.g. the Rigidbody component
    float mass = 1.0f;
    bool kinematic = false;
    bool useGravity = true;
    bool continuous = false;  // swept collision for fast, small bodies
    Vec3 position;
    Quat rotation;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    std::array<bool, 3> freezePosition{};  // world X, Y, Z
    std::array<bool, 3> freezeRotation{};
};

struct BoxShape {
    Vec3 center;
    Vec3 size{1, 1, 1};  // full extents
};

struct SphereShape {
    Vec3 center;
    float radius = 0.5f;
};

// Upright (local Y) capsule; height is the full height including both caps.
struct CapsuleShape {
    Vec3 center;
    float radius = 0.5f;
    float height = 2.0f;
};

// Static triangle soup for level geometry; three indices per triangle.
struct MeshShape {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;
};

using ShapeDesc = std::variant<BoxShape, SphereShape, CapsuleShape, MeshShape>;

struct ColliderDesc {
    ShapeDesc shape = BoxShape{};
    void* owner = nullptr;  // e.g. the collider component
    BodyId body;            // invalid: a static collider placed at `pose` in the world
    Pose pose;              // relative to the body when attached, else the world pose
    bool trigger = false;
    bool enabled = true;
    std::uint32_t layers = 1;  // bits matched against query layer masks
    CollisionLayer layer = CollisionLayer::Default;  // which other colliders it meets at all
};

// One collider as seen by events and queries.
struct ColliderRef {
    ColliderId collider;
    BodyId body;  // invalid for static colliders
    void* owner = nullptr;
};

enum class ContactPhase : std::uint8_t { Enter, Stay, Exit };

// One event per touching pair per step; `a` always has the smaller collider id. For solid pairs
// (not triggers) that are touching, point/normal/relativeVelocity describe the deepest contact:
// the normal points from b towards a, relativeVelocity is the velocity of a minus that of b at
// the point, taken at the start of the step (so an Enter carries the impact speed).
struct ContactEvent {
    ContactPhase phase = ContactPhase::Enter;
    bool trigger = false;
    ColliderRef a;
    ColliderRef b;
    Vec3 point;
    Vec3 normal;
    Vec3 relativeVelocity;
};

// A raycast vehicle: each wheel is a ray cast down from its connection point (in the body's space,
// the body's +Y up and +Z forward) that holds the body up on a spring. Wheels do not collide
// sideways; the body's own colliders meet walls and kerb faces.
struct WheelDesc {
    Vec3 connection;
    bool steered = false;
    bool driven = true;
};

struct VehicleDesc {
    std::vector<WheelDesc> wheels;
    float wheelRadius = 0.5f;
    float suspensionRestLength = 0.6f;  // spring length with no load
    float suspensionTravel = 0.5f;      // how far the spring may compress or stretch from rest
    float suspensionStiffness = 20.0f;  // spring force per unit of compression, per unit of body mass
    float dampingCompression = 2.3f;
    float dampingRelaxation = 4.4f;
    float maxSuspensionForce = 6000.0f;  // per wheel, newtons
    float frictionSlip = 1.5f;           // tyre grip; higher holds the road harder
    float rollInfluence = 0.1f;          // 0: side forces at the body's centre (never tips); 1: at the ground
};

// What the driver asks for, held until changed.
struct VehicleControls {
    float engineForce = 0.0f;  // per driven wheel, newtons; negative drives backward
    float brake = 0.0f;        // per wheel, newtons of brake impulse scale
    float steer = 0.0f;        // radians, positive toward the body's +X (right)
};

struct VehicleState {
    float forwardSpeed = 0.0f;  // along the body's +Z, units per second
    int wheelsOnGround = 0;
    float steer = 0.0f;
};

struct QueryFilter {
    std::uint32_t layerMask = kAllLayers;
    bool hitTriggers = true;
    bool hitDynamicBodies = true;
    bool hitKinematicBodies = true;  // with hitDynamicBodies off too, only static colliders count
    ColliderId ignore;  // e.g. the caster's own collider
    BodyId ignoreBody;  // e.g. the body of the object the caster belongs to
};

struct RaycastHit {
    ColliderRef collider;
    Vec3 point;
    Vec3 normal;  // surface normal facing the caster
    float distance = 0.0f;
};

}  // namespace ms
