#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/physics/ContactTracker.h"
#include "platform/physics/PhysicsTypes.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btConvexShape;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;
struct btOverlapFilterCallback;

namespace ms {

// One simulated scene on Bullet. Bodies carry mass and motion; colliders carry shape and are either
// attached to a body (several form a compound) or static. The component layer keeps the handles
// and gets its own objects back through the owner pointers in events and query results.
//
// Event rules follow the usual component engines: static-vs-static pairs report nothing, a trigger
// pair needs a body on at least one side (kinematic counts), a solid pair needs a dynamic body.
// Bad handles and bad values are logged and ignored; getters then return neutral values.
class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void SetGravity(const Vec3& gravity);
    Vec3 Gravity() const { return gravity_; }

    // Exactly one simulation step of dt seconds, then the contact list for that step is rebuilt.
    void Step(float dt);
    const std::vector<ContactEvent>& Contacts() const { return tracker_.Events(); }

    // --- bodies ---
    BodyId AddBody(const BodyDesc& desc);
    // Colliders attached to the body stay, as static colliders where they are now.
    void RemoveBody(BodyId id);
    bool HasBody(BodyId id) const;
    void* BodyOwner(BodyId id) const;

    Pose BodyPose(BodyId id) const;
    // Pose and both velocities with one lookup, for mirroring a body after each step.
    struct BodyState {
        Pose pose;
        Vec3 velocity;
        Vec3 angularVelocity;  // radians per second
    };
    BodyState ReadBody(BodyId id) const;
    // Teleport: no velocity results from the jump.
    void SetBodyPose(BodyId id, const Pose& pose);
    // For kinematic bodies: reach the pose over the next step, pushing dynamic bodies on the way.
    // Dynamic bodies are teleported.
    void MoveKinematicBody(BodyId id, const Pose& pose);

    Vec3 Velocity(BodyId id) const;
    void SetVelocity(BodyId id, const Vec3& velocity);
    Vec3 AngularVelocity(BodyId id) const;  // radians per second
    void SetAngularVelocity(BodyId id, const Vec3& velocity);

    void AddForce(BodyId id, const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(BodyId id, const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(BodyId id, const Vec3& torque, ForceMode mode = ForceMode::Force);

    void SetKinematic(BodyId id, bool kinematic);
    bool IsKinematic(BodyId id) const;
    void SetUseGravity(BodyId id, bool useGravity);
    void SetMass(BodyId id, float mass);
    void SetContinuous(BodyId id, bool continuous);
    void SetFreeze(BodyId id, const std::array<bool, 3>& position, const std::array<bool, 3>& rotation);

    // --- colliders ---
    ColliderId AddCollider(const ColliderDesc& desc);
    void RemoveCollider(ColliderId id);
    bool HasCollider(ColliderId id) const;
    ColliderRef Collider(ColliderId id) const;

    // Returns false (and keeps the old shape) when the new one is invalid.
    bool SetColliderShape(ColliderId id, const ShapeDesc& shape);
    // Local pose when attached to a body, world pose when static.
    void SetColliderPose(ColliderId id, const Pose& pose);
    void SetColliderTrigger(ColliderId id, bool trigger);
    void SetColliderEnabled(ColliderId id, bool enabled);
    bool IsColliderEnabled(ColliderId id) const;
    void SetColliderLayers(ColliderId id, std::uint32_t layers);
    // Pairs the new layer no longer meets end with an Exit at the next step.
    void SetColliderLayer(ColliderId id, CollisionLayer layer);

    // --- vehicles ---
    // A raycast vehicle on a dynamic body. Removing the body removes its vehicles too. The wheel
    // rays see every solid collider except the body's own; triggers never hold a wheel up.
    VehicleId AddVehicle(BodyId body, const VehicleDesc& desc);
    void RemoveVehicle(VehicleId id);
    bool HasVehicle(VehicleId id) const;
    void SetVehicleControls(VehicleId id, const VehicleControls& controls);
    VehicleState ReadVehicle(VehicleId id) const;
    // Where wheel `index` sits now, in the world, for placing its model.
    Pose WheelPose(VehicleId id, int index) const;
    std::size_t VehicleCount() const { return vehicles_.size(); }

    // --- queries (enabled colliders only) ---
    // Every collider overlapping or touching the sphere, ordered by collider id.
    std::vector<ColliderRef> OverlapSphere(const Vec3& center, float radius, std::uint32_t layerMask = kAllLayers,
                                           bool hitTriggers = true) const;
    std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                      std::uint32_t layerMask = kAllLayers, bool hitTriggers = true) const;
    std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                      const QueryFilter& filter) const;
    // Sweeps an upright capsule (full height) centred at `center`; the nearest hit, if any.
    std::optional<RaycastHit> CapsuleCast(const Vec3& center, float radius, float height, const Vec3& direction,
                                          float maxDistance, const QueryFilter& filter) const;
    // Sweeps a sphere from `origin`; the nearest hit, if any. The hit's distance is how far the
    // centre travels before the sphere touches, so a sphere placed there overlaps nothing in its way.
    std::optional<RaycastHit> SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                                         const QueryFilter& filter) const;

    std::size_t BodyCount() const { return bodies_.size(); }
    std::size_t ColliderCount() const { return colliders_.size(); }

private:
    struct Body;
    struct ColliderRecord;
    struct BuiltShape;
    struct Vehicle;
    class PairFilter;
    friend class PairFilter;

    Body* FindBody(BodyId id, const char* what) const;
    Vehicle* FindVehicle(VehicleId id, const char* what) const;
    void RemoveVehiclesOf(Body& body);
    ColliderRecord* FindCollider(ColliderId id, const char* what) const;

    void ConfigureBody(Body& body);
    void RebuildBody(Body& body);
    void AddBodyToWorld(Body& body);
    void RemoveBodyFromWorld(Body& body);
    void SyncAttachedTriggers(const Body& body);
    void SetBodyTransform(Body& body, const Pose& pose, bool teleport);

    // Validates and makes the Bullet shape; logs and returns nothing when the description is bad.
    static std::optional<BuiltShape> BuildShape(const ShapeDesc& shape);
    static void Adopt(ColliderRecord& collider, BuiltShape&& shape);
    // Puts the collider into the simulation if it is enabled, or takes it out.
    void Activate(ColliderRecord& collider);
    void Deactivate(ColliderRecord& collider, bool reportExits);
    void UpdateStandaloneTransform(ColliderRecord& collider);

    void CollectContacts();
    // Brings the bounds of bodies moved since the last step up to date, for a query.
    void RefreshBounds() const;

    // Resolves a Bullet object plus the child index Bullet reports into our collider.
    static ColliderRecord* Resolve(const btCollisionObject* object, int childIndex);
    static bool Passes(const ColliderRecord& collider, const QueryFilter& filter);
    // Whether any collider of a Bullet object could pass the filter: queries ask this before the
    // narrow phase, so filtered-out objects (the caster's own capsule above all) cost nothing.
    static bool MayPass(const btCollisionObject* object, const QueryFilter& filter);
    static ColliderRef RefOf(const ColliderRecord& collider);
    // Moves `shape` without turning from `origin` along `direction`; inputs are already checked finite.
    std::optional<RaycastHit> Sweep(const btConvexShape& shape, const Vec3& origin, const Vec3& direction,
                                    float maxDistance, const QueryFilter& filter) const;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    Vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::unordered_map<std::uint32_t, std::unique_ptr<Body>> bodies_;
    std::unordered_map<std::uint32_t, std::unique_ptr<ColliderRecord>> colliders_;
    std::map<std::uint32_t, std::unique_ptr<Vehicle>> vehicles_;  // in id order: they update in turn
    std::vector<ColliderRecord*> attachedTriggers_;
    mutable std::vector<Body*> staleBounds_;
    std::uint32_t nextBodyId_ = 1;
    std::uint32_t nextColliderId_ = 1;
    std::uint32_t nextVehicleId_ = 1;
    ContactTracker tracker_;
};

}  // namespace ms
