#pragma once

#include <cstdint>

#include <cstddef>
#include <string>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsTypes.h"

namespace ms {

class PhysicsScene;
class PhysicsWorld;

// Gives its object mass and motion. The colliders on the object and on its children (down to the
// next Rigidbody) form the body's shape. A dynamic body moves its Transform; a kinematic one follows
// its Transform (or MovePosition/MoveRotation) and pushes dynamic bodies on the way.
//
// Field edits take effect at the next step; the setters take effect at once.
class Rigidbody : public Component {
    MS_COMPONENT(Rigidbody, Component)
public:
    static void Bind(TypeBuilder<Rigidbody>& t);

    float mass = 1.0f;
    float drag = 0.0f;          // read when the body is made (enable)
    float angularDrag = 0.05f;  // read when the body is made (enable)
    bool useGravity = true;
    bool isKinematic = false;
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
    std::string collisionDetection = "discrete";  // "discrete" or "continuous" (any "continuous..." kind)
    // Run state, as of the last step; writing it sets the body's velocity at the next step.
    Vec3 velocity;
    Vec3 angularVelocity;  // radians per second

    void OnEnable() override;
    void OnDisable() override;

    bool HasBody() const { return body_.IsValid(); }
    BodyId WorldBody() const { return body_; }

    void SetIsKinematic(bool kinematic);
    Vec3 GetVelocity() const;
    void SetVelocity(const Vec3& v);
    void SetAngularVelocity(const Vec3& v);
    // The body's pose in the world (the Transform's when there is no body).
    Vec3 position() const;
    Quat rotation() const;

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& point, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // Reach this pose during the next step: kinematic bodies sweep there, dynamic ones jump.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

private:
    friend class PhysicsScene;

    // The values last handed to the world, to notice field edits.
    struct Applied {
        float mass = 1.0f;
        bool useGravity = true;
        bool kinematic = false;
        bool continuous = false;
        std::string collisionDetection;
        bool freeze[6] = {};
    };

    void Push(PhysicsWorld& world);   // before the step
    void Pull(PhysicsWorld& world);   // after the step
    void Forget();                    // the world is gone
    void ReattachColliders();
    void ApplySettings(PhysicsWorld& world);
    bool Continuous();
    float BodyMass();
    PhysicsWorld* World() const;

    PhysicsScene* scene_ = nullptr;
    std::size_t slot_ = 0;
    BodyId body_;
    Applied applied_;
    Pose lastPose_;          // the Transform's pose as last pushed or written
    std::uint64_t lastStamp_ = 0;  // the Transform's chain stamp then: unchanged means not moved by code
    Vec3 lastVelocity_;      // `velocity` as last written, to notice edits
    Vec3 lastAngular_;
    bool hasMovePosition_ = false, hasMoveRotation_ = false;
    bool movedThisStep_ = false;  // a kinematic move: the Transform takes the reached pose
    Vec3 movePosition_;
    Quat moveRotation_;
};

}  // namespace ms
