#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physicscomp/Rigidbody.h"

namespace ms {

class PhysicsScene;
class PhysicsWorld;

// Base of the shapes that collide. A collider rides the nearest Rigidbody on its object or above
// it (placed relative to that body's object); without one it is static geometry. Sizes follow the
// object's lossy scale. The object's layer (0..31) is the collider's layer bit for queries; the
// `layer` field names its collision layer (CollisionLayer.h), which decides whom it meets at all.
//
// Enabling joins the world, disabling leaves it (ongoing contacts then end with an Exit). Edits of
// the fields, the object's pose, scale and layer are picked up before each step.
class Collider : public Component {
    MS_COMPONENT(Collider, Component)
protected:
    // What a shape is made from, compared before each step to notice edits.
    struct ShapeKey {
        std::array<float, 4> values{};
        bool operator==(const ShapeKey&) const = default;
    };

    // What the last sync applied, as the check before each step compares it: the newest transform
    // stamp from the object up to the root (a static collider's frame, scale and layer follow from
    // that chain alone) and the fields.
    struct Chain {
        std::uint64_t stamp = 0;  // 0: not taken (or riding a body)
        Vec3 center;
        bool trigger = false;
        ShapeKey key;
        std::string layer;
    };

public:
    static void Bind(TypeBuilder<Collider>& t);

    // The fields (center, isTrigger) are declared at the end of the class.

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The body this collider rides; null for static colliders.
    Rigidbody* attachedRigidbody() const { return body_.Get(); }
    // The world's handle while it is in a world.
    ColliderId WorldCollider() const { return id_; }
    bool IsInWorld() const { return id_.IsValid(); }

protected:
    // The shape in the collider's frame with sizes multiplied by `scale` (absolute lossy scale);
    // none (after logging why) when the fields describe no shape.
    virtual std::optional<ShapeDesc> MakeShape(const Vec3& scale) const = 0;
    virtual ShapeKey Key() const = 0;
    // Turn of the shape inside the object's frame (a capsule lying along X or Z).
    virtual Quat ShapeRotation() const { return Quat::Identity(); }
    // Level geometry that cannot ride a body.
    virtual bool CanRide() const { return true; }

    // Joining and leaving the world, the pre-step sync (called only when ChainHolds is false), and
    // dropping the handles when the world goes first. The shape colliders share these; the
    // character controller has its own.
    virtual void JoinWorld(PhysicsScene& scene);
    virtual void LeaveWorld(PhysicsScene& scene);
    virtual void Sync(PhysicsScene& scene);
    virtual void Forget();

    // The layer bit of the object (layer 0 when out of range, with one log line per bad value).
    std::uint32_t LayerBits();
    // The `layer` field as a collision layer (Default when unknown, with one log line per bad name).
    CollisionLayer Layer();
    PhysicsScene* Joined() const { return scene_; }

private:
    friend class PhysicsScene;
    friend class Rigidbody;

    struct Applied {
        ShapeKey key;
        Vec3 scale;
        Pose pose;
        bool trigger = false;
        std::uint32_t layers = 1;
        CollisionLayer layer = CollisionLayer::Default;
        bool riding = false;
        bool ownBody = false;  // riding the body of its own object
    };

    Rigidbody* FindBody() const;
    // The collider frame: world pose, or the pose relative to the body's object when riding.
    Pose FramePose(const Rigidbody* body) const;
    void Reattach();
    void TakeChain();
    bool ChainHolds() const;
    bool RideHolds();

    PhysicsScene* scene_ = nullptr;
    std::size_t slot_ = 0;
    Ref<Rigidbody> body_;
    Applied applied_;
    int badLayer_ = -1;
    std::string badLayerName_;
    bool warnedRide_ = false;

public:
    // Last, with what the check before each step compares them to: so they share cache lines with
    // the shape's own fields, which follow in the derived class. Level geometry takes that check
    // every step.
    Vec3 center;  // in the object's local space
    bool isTrigger = false;
    std::string layer = "Default";  // a collision layer name

protected:
    ColliderId id_;

private:
    Chain chain_;
};

}  // namespace ms
