#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include "platform/physics/PhysicsWorldInternal.h"

namespace ms {

using namespace physics_internal;

// Decides which object pairs Bullet examines at all, so pairs that could never report (two
// static colliders, a collider against its own body) cost nothing.
class PhysicsWorld::PairFilter : public btOverlapFilterCallback {
public:
    struct Side {
        const Body* body = nullptr;
        bool trigger = false;
        bool known = false;
        bool Dynamic() const { return body && !body->kinematic; }
    };

    static Side Of(const btCollisionObject* object) {
        Side s;
        if (object->getUserIndex() == kBodyTag) {
            s.body = static_cast<const Body*>(object->getUserPointer());
            s.known = true;
        } else if (object->getUserIndex() == kColliderTag) {
            const auto* c = static_cast<const ColliderRecord*>(object->getUserPointer());
            s.body = c->body;
            s.trigger = c->trigger;
            s.known = true;
        }
        return s;
    }

    static bool Reports(const Side& a, const Side& b) {
        if (a.body && a.body == b.body) return false;
        if (a.trigger || b.trigger) return a.body || b.body;
        return a.Dynamic() || b.Dynamic();
    }

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Collision layers first: the group and mask carry them.
        if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
            (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) {
            return false;
        }
        const Side a = Of(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const Side b = Of(static_cast<const btCollisionObject*>(p1->m_clientObject));
        return !a.known || !b.known || Reports(a, b);
    }
};

namespace {

// Bullet keeps the contacts it predicts for fast bodies (those with continuous collision) apart;
// they are this step's hits of a body that would otherwise pass through between two steps.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    bool IsPredictive(const btPersistentManifold* manifold) const {
        for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
            if (m_predictiveManifolds[i] == manifold) return true;
        }
        return false;
    }
};

// A moving object's tree leaf is widened ahead of it by this fraction of its half size, so it is
// re-fitted (and the tree searched for its new pairs) every few steps instead of every step. The
// wide trigger volumes riding enemies gain most: they overlap many leaves per search.
constexpr float kLeafLookAhead = 0.5f;

std::unique_ptr<btBroadphaseInterface> MakeBroadphase() {
    auto broadphase = std::make_unique<btDbvtBroadphase>();
    broadphase->setVelocityPrediction(kLeafLookAhead);
    return broadphase;
}

}  // namespace

PhysicsWorld::PhysicsWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(MakeBroadphase()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get())),
      filter_(std::make_unique<PairFilter>()) {
    world_->setGravity(ToBt(gravity_));
    // Bullet refreshes only the bounds of awake objects: level geometry sleeps and is refreshed
    // where it is moved or reshaped (SetColliderPose, re-adding in Activate), which saves a pass
    // over every building each step.
    world_->setForceUpdateAllAabbs(false);
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
}

PhysicsWorld::~PhysicsWorld() {
    vehicles_.clear();
    for (auto& [id, c] : colliders_) {
        if (c->objectInWorld) world_->removeCollisionObject(c->object.get());
    }
    for (auto& [id, b] : bodies_) {
        if (b->inWorld) world_->removeRigidBody(b->rigid.get());
    }
    bodies_.clear();
    colliders_.clear();
    world_.reset();
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
    MS_FAIL_COND(!Finite(gravity), "PhysicsWorld", "gravity must be finite (got " + Str(gravity) + ")");
    gravity_ = gravity;
    world_->setGravity(ToBt(gravity));
    for (auto& [id, b] : bodies_) {
        if (b->useGravity && !b->kinematic) b->rigid->setGravity(ToBt(gravity));
        b->rigid->activate();
    }
}

void PhysicsWorld::Step(float dt) {
    MS_FAIL_COND(!Finite(dt) || dt <= 0.0f, "PhysicsWorld",
                 "Step needs a positive time step (got " + std::to_string(dt) + ")");
    // Contacts are found at the start of the step, so that is when impact velocities are read.
    for (auto& [id, b] : bodies_) {
        b->startLinear = b->rigid->getLinearVelocity();
        b->startAngular = b->rigid->getAngularVelocity();
    }
    // The step refreshes the bounds of every awake body itself.
    for (Body* b : staleBounds_) {
        b->staleBounds = false;
        if (!b->rigid->isActive()) world_->updateSingleAabb(b->rigid.get());
    }
    staleBounds_.clear();
    // Wheels push before gravity and integration rather than after (as a Bullet action would), so a
    // vehicle standing still reads a still velocity instead of the spring's push of this step.
    for (auto& [id, v] : vehicles_) v->vehicle->updateVehicle(dt);
    world_->stepSimulation(dt, 0, dt);
    // Triggers riding a dynamic body follow where the step took it. Kinematic bodies moved theirs
    // when they were moved, and a sleeping body went nowhere. Triggers stay awake, so the next step
    // re-bounds them itself, as it does the bodies.
    for (ColliderRecord* c : attachedTriggers_) {
        const btRigidBody& rigid = *c->body->rigid;
        if (c->body->kinematic || !rigid.isActive()) continue;
        c->object->setWorldTransform(rigid.getWorldTransform() * c->Local());
    }
    CollectContacts();
}

PhysicsWorld::ColliderRecord* PhysicsWorld::Resolve(const btCollisionObject* object, int childIndex) {
    if (object->getUserIndex() == kColliderTag) return static_cast<ColliderRecord*>(object->getUserPointer());
    if (object->getUserIndex() != kBodyTag) return nullptr;
    const auto* body = static_cast<const Body*>(object->getUserPointer());
    if (body->solids.empty()) return nullptr;
    // Points Bullet adds itself (swept-collision contacts) carry no child index.
    if (!body->compound || childIndex < 0 || childIndex >= static_cast<int>(body->solids.size())) {
        return body->solids.front();
    }
    return body->solids[static_cast<std::size_t>(childIndex)];
}

ColliderRef PhysicsWorld::RefOf(const ColliderRecord& c) {
    return {c.id, c.body ? c.body->id : BodyId{}, c.owner};
}

void PhysicsWorld::CollectContacts() {
    auto& touches = tracker_.BeginStep();
    const auto& world = static_cast<const DynamicsWorld&>(*world_);
    const int manifolds = dispatcher_->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(m);
        const int points = manifold->getNumContacts();
        if (points == 0) continue;
        // A predicted point lies ahead of the body, at a distance it covers within this step.
        const bool predicted = world.IsPredictive(manifold);
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& pt = manifold->getContactPoint(p);
            const ColliderRecord* c0 = Resolve(o0, pt.m_index0);
            const ColliderRecord* c1 = Resolve(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            // A body meets the union of its colliders' layers; its children are told apart here.
            if (!LayersMeet(c0->layer, c1->layer)) continue;
            const bool trigger = c0->trigger || c1->trigger;
            const float distance = predicted ? 0.0f : pt.getDistance();
            if (distance > (trigger ? 0.0f : kContactOffset)) continue;
            if (!PairFilter::Reports(PairFilter::Of(o0), PairFilter::Of(o1))) continue;

            const bool flip = c1->id < c0->id;
            const ColliderRecord& a = flip ? *c1 : *c0;
            const ColliderRecord& b = flip ? *c0 : *c1;
            // Several points of one manifold usually name the same pair: keep only the deepest.
            if (!touches.empty() && touches.back().contact.a.collider == a.id && touches.back().contact.b.collider == b.id) {
                if (touches.back().depth >= -distance) continue;
                touches.pop_back();
            }
            ContactTracker::Touch t;
            t.depth = -distance;
            t.contact.trigger = trigger;
            t.contact.a = RefOf(a);
            t.contact.b = RefOf(b);
            if (!trigger) {
                const btVector3 point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
                // Bullet's normal points from object 1 towards object 0.
                const btVector3 normal = flip ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
                const auto velocityAt = [&point](const ColliderRecord& c) {
                    if (!c.body) return btVector3(0, 0, 0);
                    const btRigidBody& r = *c.body->rigid;
                    // Kinematic bodies get their velocity from this step's move.
                    const btVector3 lin = c.body->kinematic ? r.getLinearVelocity() : c.body->startLinear;
                    const btVector3 ang = c.body->kinematic ? r.getAngularVelocity() : c.body->startAngular;
                    return lin + ang.cross(point - r.getWorldTransform().getOrigin());
                };
                t.contact.point = FromBt(point);
                t.contact.normal = FromBt(normal);
                t.contact.relativeVelocity = FromBt(velocityAt(a) - velocityAt(b));
            }
            touches.push_back(t);
        }
    }
    tracker_.EndStep();
}

}  // namespace ms
