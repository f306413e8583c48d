#include "platform/physicscomp/PhysicsScene.h"

#include <algorithm>

#include "platform/core/Guard.h"
#include "platform/core/Scene.h"
#include "platform/physicscomp/Collider.h"
#include "platform/physicscomp/Rigidbody.h"

namespace ms {

PhysicsScene::PhysicsScene(const Scene& scene) : scene_(scene) {}

PhysicsScene::~PhysicsScene() { Drop(); }

void PhysicsScene::Join(Rigidbody& body) {
    if (dropped_ || body.scene_) return;
    body.scene_ = this;
    body.slot_ = bodies_.size();
    bodies_.push_back(&body);
}

void PhysicsScene::Leave(Rigidbody& body) {
    if (body.scene_ != this) return;
    Rigidbody* last = bodies_.back();
    bodies_[body.slot_] = last;
    last->slot_ = body.slot_;
    bodies_.pop_back();
    body.scene_ = nullptr;
}

void PhysicsScene::Join(Collider& collider) {
    if (dropped_ || collider.scene_) return;
    collider.scene_ = this;
    collider.slot_ = colliders_.size();
    colliders_.push_back(&collider);
}

void PhysicsScene::Leave(Collider& collider) {
    if (collider.scene_ != this) return;
    Collider* last = colliders_.back();
    colliders_[collider.slot_] = last;
    last->slot_ = collider.slot_;
    colliders_.pop_back();
    collider.scene_ = nullptr;
}

void PhysicsScene::Link(ColliderId id, const Collider& collider, const GameObject& bodyOwner, bool trigger) {
    if (!id.IsValid()) return;
    links_.insert_or_assign(id.value, Owners{collider.Id(), collider.gameObject().Id(), bodyOwner.Id(), trigger});
}

void PhysicsScene::Unlink(ColliderId id) {
    if (id.IsValid() && links_.count(id.value)) retired_.push_back({id.value, stepIndex_});
}

Collider* PhysicsScene::ColliderFor(ColliderId id) const {
    const auto it = links_.find(id.value);
    if (it == links_.end()) return nullptr;
    return static_cast<Collider*>(static_cast<Component*>(Object::Find(it->second.collider)));
}

void PhysicsScene::Step(float dt) {
    if (dropped_) return;
    ++stepIndex_;
    // No game code runs until the dispatch, so the lists hold still while they are walked.
    for (Rigidbody* b : bodies_) b->Push(world_);
    // Level geometry passes the quick check every step: done here, it spares each a virtual call.
    for (Collider* c : colliders_) {
        if (!c->ChainHolds()) c->Sync(*this);
    }
    world_.Step(dt);
    for (Rigidbody* b : bodies_) b->Pull(world_);
    Dispatch();
    PurgeRetired();
}

void PhysicsScene::Dispatch() {
    const std::vector<ContactEvent>& contacts = world_.Contacts();
    events_.assign(contacts.begin(), contacts.end());
    for (std::size_t i = 0; i < events_.size() && !dropped_; ++i) {
        const ContactEvent& e = events_[i];
        const auto ia = links_.find(e.a.collider.value);
        const auto ib = links_.find(e.b.collider.value);
        if (ia == links_.end() || ib == links_.end()) continue;
        // Copies: callbacks may add entries and so move the table's storage.
        const Owners a = ia->second;
        const Owners b = ib->second;
        Deliver(e, a, b, true);
        if (!dropped_) Deliver(e, b, a, false);
    }
}

void PhysicsScene::Deliver(const ContactEvent& e, const Owners& self, const Owners& other, bool selfIsA) {
    using Hook = void (Component::*)(const Contact&);
    static constexpr Hook kCollision[3] = {&Component::OnCollisionEnter, &Component::OnCollisionStay,
                                           &Component::OnCollisionExit};
    static constexpr Hook kTrigger[3] = {&Component::OnTriggerEnter, &Component::OnTriggerStay,
                                         &Component::OnTriggerExit};
    static constexpr const char* kCollisionNames[3] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"};
    static constexpr const char* kTriggerNames[3] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
    const auto phase = static_cast<std::size_t>(e.phase);
    const Hook hook = e.trigger ? kTrigger[phase] : kCollision[phase];
    const char* name = e.trigger ? kTriggerNames[phase] : kCollisionNames[phase];

    Contact contact;
    contact.collider.SetId(other.collider);
    contact.gameObject.SetId(other.object);
    contact.hitObject.SetId(other.bodyOwner);
    contact.point = e.point;
    // The world's normal points from b to a and its velocity is a's minus b's; each receiver gets
    // the normal pointing at itself and the other side's velocity relative to its own.
    contact.normal = selfIsA ? e.normal : -e.normal;
    contact.relativeVelocity = selfIsA ? -e.relativeVelocity : e.relativeVelocity;

    CallHooks(self.bodyOwner, hook, name, contact);
    if (e.trigger && self.trigger && !(self.object == self.bodyOwner)) CallHooks(self.object, hook, name, contact);
}

void PhysicsScene::CallHooks(ObjectId objectId, void (Component::*hook)(const Contact&), const char* callName,
                             const Contact& contact) {
    // Everything is looked up again after each call: a hook may deactivate, add or remove anything
    // (even flush removals), so no pointer is kept across one.
    for (std::size_t i = 0; !dropped_; ++i) {
        Object* found = Object::Find(objectId);
        if (!found) return;
        const auto* object = static_cast<const GameObject*>(found);
        if (!object->activeInHierarchy() || i >= object->Components().size()) return;
        Component* c = object->Components()[i].get();
        if (!(c->Type().Hooks() & kHookContacts) || !c->IsActiveAndEnabled()) continue;
        GuardedCall(c, callName, [c, hook, &contact] { (c->*hook)(contact); });
    }
}

void PhysicsScene::PurgeRetired() {
    // A collider that left during step N has its exits in the events of step N + 1.
    std::size_t kept = 0;
    for (const Retired& r : retired_) {
        if (r.step < stepIndex_) {
            links_.erase(r.collider);
        } else {
            retired_[kept++] = r;
        }
    }
    retired_.resize(kept);
}

void PhysicsScene::Drop() {
    if (dropped_) return;
    dropped_ = true;
    for (Collider* c : colliders_) {
        c->Forget();
        c->scene_ = nullptr;
    }
    for (Rigidbody* b : bodies_) b->Forget();
    colliders_.clear();
    bodies_.clear();
    links_.clear();
    retired_.clear();
}

}  // namespace ms
