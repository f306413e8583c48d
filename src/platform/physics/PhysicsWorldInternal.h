#pragma once

// Shared by the sources that together define PhysicsWorld; nothing outside this folder includes it.

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/core/Diagnostic.h"
#include "platform/physics/PhysicsWorld.h"

namespace ms {

namespace physics_internal {

inline constexpr int kBodyTag = 1;
inline constexpr int kColliderTag = 2;
// Resting solid contacts hover a little above zero distance; counting that gap as touching keeps
// a box lying on the floor from flickering between Exit and Enter.
inline constexpr float kContactOffset = 0.01f;
// Queries treat shapes this close as touching, so a surface exactly at the query edge is found.
inline constexpr float kTouchTolerance = 1e-4f;
inline constexpr float kMaxQueryDistance = 1e5f;
inline constexpr float kBoxMargin = 0.04f;

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
inline Pose FromBt(const btTransform& t) { return {FromBt(t.getOrigin()), FromBt(t.getRotation())}; }

inline bool Finite(float f) { return std::isfinite(f); }
inline bool Finite(const Vec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
inline bool Finite(const Quat& q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }

inline std::string Str(const Vec3& v) {
    return std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z);
}

// Rotations arrive from editors and scripts; a zero quaternion means "no rotation".
inline bool CleanPose(const Pose& in, Pose& out, const char* what) {
    MS_FAIL_COND_V(!Finite(in.position) || !Finite(in.rotation), false, "PhysicsWorld",
                   std::string(what) + ": pose is not finite (position " + Str(in.position) + ")");
    out = {in.position, in.rotation.Normalized()};
    return true;
}

inline btVector3 Factors(const std::array<bool, 3>& frozen) {
    return {frozen[0] ? 0.0f : 1.0f, frozen[1] ? 0.0f : 1.0f, frozen[2] ? 0.0f : 1.0f};
}

}  // namespace physics_internal

struct PhysicsWorld::BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;
    Vec3 center;
    float innerRadius = 0.0f;  // largest sphere that fits, for swept collision
};

struct PhysicsWorld::Body {
    BodyId id;
    void* owner = nullptr;
    float mass = 1.0f;
    bool kinematic = false;
    bool useGravity = true;
    bool continuous = false;
    std::array<bool, 3> freezePosition{};
    std::array<bool, 3> freezeRotation{};
    std::unique_ptr<btRigidBody> rigid;
    std::unique_ptr<btCollisionShape> ownShape;  // compound or empty shape; null when using a child's shape
    bool compound = false;
    std::vector<ColliderRecord*> attached;  // every attached collider, in id order
    std::vector<ColliderRecord*> solids;    // the shape's children, by child index
    btVector3 startLinear{0, 0, 0};
    btVector3 startAngular{0, 0, 0};
    bool inWorld = false;
    bool staleBounds = false;  // moved since its bounds were last refreshed
    int vehicles = 0;          // vehicles riding it: it never sleeps while it has one
};

struct PhysicsWorld::ColliderRecord {
    ColliderId id;
    void* owner = nullptr;
    Body* body = nullptr;
    Pose pose;
    bool trigger = false;
    bool enabled = true;
    std::uint32_t layers = 1;
    CollisionLayer layer = CollisionLayer::Default;
    Vec3 center;
    float innerRadius = 0.0f;
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btCollisionShape> shape;
    // Static colliders and triggers on bodies are objects of their own; solid colliders on a body
    // live inside the body's shape instead.
    std::unique_ptr<btCollisionObject> object;
    bool objectInWorld = false;

    bool Standalone() const { return body == nullptr || trigger; }
    btTransform Local() const {
        using physics_internal::ToBt;
        return ToBt(pose) * btTransform(btQuaternion::getIdentity(), ToBt(center));
    }
};

// Wheel rays see solid geometry only, never the vehicle's own body nor a trigger.
class WheelRaycaster final : public btVehicleRaycaster {
public:
    WheelRaycaster(btCollisionWorld& world, const btCollisionObject& self) : world_(world), self_(self) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

private:
    btCollisionWorld& world_;
    const btCollisionObject& self_;
};

struct PhysicsWorld::Vehicle {
    VehicleId id;
    Body* body = nullptr;
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<WheelDesc> wheels;
};

}  // namespace ms
