#pragma once

#include <cstdint>
#include <optional>

#include "platform/physics/PhysicsWorld.h"

namespace ms {

enum class CollisionFlags : std::uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags flag) {
    return (static_cast<std::uint8_t>(flags) & static_cast<std::uint8_t>(flag)) != 0;
}

struct CharacterMoverDesc {
    Vec3 position;            // the owner's position; the capsule sits at position + center
    float radius = 0.5f;
    float height = 2.0f;      // full height including the caps
    Vec3 center;
    float stepOffset = 0.3f;  // tallest ledge it walks up
    float slopeLimit = 45.0f; // degrees from flat it still walks up
    float skinWidth = 0.08f;  // gap kept to surfaces so the next move starts free
    void* owner = nullptr;
    std::uint32_t layers = 1;                  // the mover's own collider layers
    std::uint32_t collisionMask = kAllLayers;  // what it collides with
    CollisionLayer layer = CollisionLayer::Default;  // which colliders its capsule meets
};

// An upright capsule moved by explicit displacements (a character controller): it slides along
// walls, walks up steps and gentle slopes, and stops at steep ones. It collides with static and
// kinematic geometry only; dynamic bodies are pushed by its kinematic capsule instead. The world
// must outlive the mover.
class CharacterMover {
public:
    CharacterMover(PhysicsWorld& world, const CharacterMoverDesc& desc);
    ~CharacterMover();
    CharacterMover(const CharacterMover&) = delete;
    CharacterMover& operator=(const CharacterMover&) = delete;

    // Moves by `delta` as far as geometry allows; returns which parts of the capsule touched
    // something. A disabled mover does not move and returns None.
    CollisionFlags Move(const Vec3& delta);
    CollisionFlags Flags() const { return flags_; }
    // True when the last Move touched ground below.
    bool IsGrounded() const { return grounded_; }

    Vec3 Position() const { return position_; }
    void SetPosition(const Vec3& position);  // teleport, no collision

    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }

    // Returns false and keeps the old values when they are not valid.
    bool SetShape(float radius, float height, const Vec3& center);
    void SetStepOffset(float stepOffset);
    void SetSlopeLimit(float degrees);
    void SetSkinWidth(float skinWidth);
    // A body whose colliders never block the capsule: the one of the object it walks, whose colliders
    // it starts inside of (sweeping out of them every move is costly and stops nothing).
    void SetIgnoredBody(BodyId body) { ignoredBody_ = body; }

    ColliderId Collider() const { return collider_; }
    BodyId Body() const { return body_; }

private:
    struct Attempt {
        Vec3 position;
        CollisionFlags flags = CollisionFlags::None;
        bool valid = true;
    };

    Attempt Run(const Vec3& start, const Vec3& horizontal, float vertical, float step) const;
    // Moves the capsule from `from` along unit `dir` by up to `distance`, keeping the skin gap;
    // returns the distance covered and the surface hit, if any.
    float Sweep(const Vec3& from, const Vec3& dir, float distance, std::optional<RaycastHit>& hit) const;
    // Moves along `move`, sliding along what it hits; only walkable surfaces below maxClimbY may
    // lift it.
    Vec3 Slide(Vec3 position, const Vec3& move, float maxClimbY, CollisionFlags& flags) const;
    bool Walkable(const RaycastHit& hit) const;
    QueryFilter Filter() const;
    void SyncBody(bool teleport);

    PhysicsWorld& world_;
    BodyId body_;
    ColliderId collider_;
    BodyId ignoredBody_;
    Vec3 position_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    Vec3 center_;
    float stepOffset_ = 0.3f;
    float minGroundUp_ = 0.7071f;  // cos(slopeLimit)
    float skinWidth_ = 0.08f;
    std::uint32_t collisionMask_ = kAllLayers;
    bool enabled_ = true;
    bool grounded_ = false;
    CollisionFlags flags_ = CollisionFlags::None;
};

}  // namespace ms
