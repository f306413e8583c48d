#pragma once

#include <memory>

#include "platform/physics/CharacterMover.h"
#include "platform/physicscomp/Collider.h"

namespace ms {

// A walking capsule moved by explicit displacements: slides along walls, climbs steps up to
// `stepOffset` and slopes up to `slopeLimit` degrees. The object's Transform follows it; setting the
// Transform's position teleports it. It collides with static and kinematic geometry and pushes
// dynamic bodies; a disabled controller neither moves nor collides. `isTrigger` has no effect.
class CharacterController : public Collider {
    MS_COMPONENT(CharacterController, Collider)
public:
    static void Bind(TypeBuilder<CharacterController>& t);

    float radius = 0.5f;
    float height = 2.0f;
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;
    float skinWidth = 0.08f;
    // Run state after the last move.
    bool isGrounded = false;
    Vec3 velocity;           // the last move's displacement per second
    int collisionFlags = 0;  // bits of CollisionFlags

    // Moves by `motion` as far as geometry allows; returns what the capsule touched.
    CollisionFlags Move(const Vec3& motion);
    // Walks at `speed` units per second (its Y is ignored) for this frame's time, falling under
    // gravity; true when grounded afterwards.
    bool SimpleMove(const Vec3& speed);

protected:
    std::optional<ShapeDesc> MakeShape(const Vec3& scale) const override;
    ShapeKey Key() const override;
    bool CanRide() const override { return false; }  // it moves itself, never with a body
    void JoinWorld(PhysicsScene& scene) override;
    void LeaveWorld(PhysicsScene& scene) override;
    void Sync(PhysicsScene& scene) override;
    void Forget() override;

private:
    struct Settings {
        ShapeKey shape;
        Vec3 scale;
        Vec3 center;
        float stepOffset = 0.0f, slopeLimit = 0.0f, skinWidth = 0.0f;
        std::uint32_t layers = 1;
        CollisionLayer layer = CollisionLayer::Default;
        bool operator==(const Settings&) const = default;
    };

    Settings Current();
    void Apply(const Settings& settings);
    // Picks up a Transform moved by code since the controller last placed it.
    void FollowTeleport();

    std::unique_ptr<CharacterMover> mover_;
    Settings applied_;
    Vec3 placed_;         // the Transform position the controller last wrote
    float fallSpeed_ = 0.0f;  // SimpleMove's gravity speed
};

}  // namespace ms
