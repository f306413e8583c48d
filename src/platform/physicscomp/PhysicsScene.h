#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/physics/PhysicsWorld.h"

namespace ms {

class Collider;
class Component;
class GameObject;
class Rigidbody;
class Scene;
struct Contact;

// The physics of one scene: its world, the components that joined it, and the table that turns the
// world's collider handles back into components. Components join in their enable hook and leave in
// their disable hook, so the lists only ever hold live components.
//
// Events and query results name world colliders, never components: a collider's removal reaches the
// other side as an Exit one step later, when the component itself may already be gone. So the table
// keeps each collider's identities (component, object, body owner) as ObjectIds and keeps a removed
// collider's entry until that Exit has been delivered.
class PhysicsScene {
public:
    explicit PhysicsScene(const Scene& scene);
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    const Scene& scene() const { return scene_; }
    PhysicsWorld& World() { return world_; }
    const PhysicsWorld& World() const { return world_; }

    void Join(Rigidbody& body);
    void Leave(Rigidbody& body);
    void Join(Collider& collider);
    void Leave(Collider& collider);

    // Records who a world collider belongs to; called again when its trigger flag changes.
    void Link(ColliderId id, const Collider& collider, const GameObject& bodyOwner, bool trigger);
    // The collider left the world; its entry stays until its exits are out.
    void Unlink(ColliderId id);
    // The component of a world collider; null when it is gone.
    Collider* ColliderFor(ColliderId id) const;

    // One fixed step: push poses moved by code, simulate, write dynamic poses back, then call the
    // contact hooks.
    void Step(float dt);

    // The world is going: every component forgets its handles (movers release theirs first), and a
    // dispatch in progress stops after the current call.
    void Drop();
    bool IsDropped() const { return dropped_; }

    // Scratch list for component lookups outside the step.
    std::vector<Component*>& Scratch() { return scratch_; }

private:
    struct Owners {
        ObjectId collider;
        ObjectId object;
        ObjectId bodyOwner;  // receives the collider's events
        bool trigger = false;
    };

    void Dispatch();
    void Deliver(const ContactEvent& event, const Owners& self, const Owners& other, bool selfIsA);
    void CallHooks(ObjectId objectId, void (Component::*hook)(const Contact&), const char* callName,
                   const Contact& contact);
    void PurgeRetired();

    const Scene& scene_;
    PhysicsWorld world_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> colliders_;
    std::unordered_map<std::uint32_t, Owners> links_;
    struct Retired {
        std::uint32_t collider;
        std::uint64_t step;
    };
    std::vector<Retired> retired_;
    std::vector<ContactEvent> events_;  // this step's events, copied: callbacks may change the world
    std::vector<Component*> scratch_;
    std::uint64_t stepIndex_ = 0;
    bool dropped_ = false;
};

}  // namespace ms
