#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <btBulletDynamicsCommon.h>

#include "platform/core/Log.h"

namespace ms {

namespace {

constexpr int kBodyTag = 1;
constexpr int kColliderTag = 2;
// Resting solid contacts hover a little above zero distance; counting that gap as touching keeps
// a box lying on the floor from flickering between Exit and Enter.
constexpr float kContactOffset = 0.01f;
// Queries treat shapes this close as touching, so a surface exactly at the query edge is found.
constexpr float kTouchTolerance = 1e-4f;
constexpr float kMaxQueryDistance = 1e5f;
constexpr float kBoxMargin = 0.04f;

btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
Pose FromBt(const btTransform& t) { return {FromBt(t.getOrigin()), FromBt(t.getRotation())}; }

bool Finite(float f) { return std::isfinite(f); }
bool Finite(const Vec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const Quat& q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }

std::string Str(const Vec3& v) {
    return std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z);
}

void Complain(const std::string& what) { Log::Write("PhysicsWorld: " + what); }

// Rotations arrive from editors and scripts; a zero quaternion means "no rotation".
bool CleanPose(const Pose& in, Pose& out, const char* what) {
    if (!Finite(in.position) || !Finite(in.rotation)) {
        Complain(std::string(what) + ": pose is not finite (position " + Str(in.position) + ")");
        return false;
    }
    out = {in.position, in.rotation.Normalized()};
    return true;
}

btVector3 Factors(const std::array<bool, 3>& frozen) {
    return {frozen[0] ? 0.0f : 1.0f, frozen[1] ? 0.0f : 1.0f, frozen[2] ? 0.0f : 1.0f};
}

}  // namespace

struct PhysicsWorld::BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;
    Vec3 center;
    float innerRadius = 0.0f;  // largest sphere that fits, for swept collision
};

std::optional<PhysicsWorld::BuiltShape> PhysicsWorld::BuildShape(const ShapeDesc& desc) {
    BuiltShape out;
    if (const auto* box = std::get_if<BoxShape>(&desc)) {
        if (!Finite(box->center) || !Finite(box->size) || box->size.x <= 0 || box->size.y <= 0 || box->size.z <= 0) {
            Complain("box collider size must be positive and finite (got " + Str(box->size) + ")");
            return std::nullopt;
        }
        const btVector3 half = ToBt(box->size * 0.5f);
        auto shape = std::make_unique<btBoxShape>(half);
        // Thin boxes need a margin smaller than their half thickness or Bullet inflates them.
        shape->setMargin(std::min(kBoxMargin, 0.5f * half[half.minAxis()]));
        out.innerRadius = half[half.minAxis()];
        out.center = box->center;
        out.shape = std::move(shape);
    } else if (const auto* sphere = std::get_if<SphereShape>(&desc)) {
        if (!Finite(sphere->center) || !Finite(sphere->radius) || sphere->radius <= 0) {
            Complain("sphere collider radius must be positive and finite (got " + std::to_string(sphere->radius) + ")");
            return std::nullopt;
        }
        out.shape = std::make_unique<btSphereShape>(sphere->radius);
        out.innerRadius = sphere->radius;
        out.center = sphere->center;
    } else if (const auto* capsule = std::get_if<CapsuleShape>(&desc)) {
        if (!Finite(capsule->center) || !Finite(capsule->radius) || !Finite(capsule->height) || capsule->radius <= 0 ||
            capsule->height < 0) {
            Complain("capsule collider needs a positive radius and a non-negative height (got radius " +
                     std::to_string(capsule->radius) + ", height " + std::to_string(capsule->height) + ")");
            return std::nullopt;
        }
        // A height below two radii leaves just the caps: a sphere.
        const float cylinder = std::max(0.0f, capsule->height - 2.0f * capsule->radius);
        out.shape = std::make_unique<btCapsuleShape>(capsule->radius, cylinder);
        out.innerRadius = capsule->radius;
        out.center = capsule->center;
    } else {
        const auto& mesh = std::get<MeshShape>(desc);
        if (mesh.indices.empty() || mesh.indices.size() % 3 != 0) {
            Complain("mesh collider needs a non-empty index list in threes (got " + std::to_string(mesh.indices.size()) +
                     " indices)");
            return std::nullopt;
        }
        for (const Vec3& v : mesh.vertices) {
            if (!Finite(v)) {
                Complain("mesh collider has a non-finite vertex (" + Str(v) + ")");
                return std::nullopt;
            }
        }
        for (const std::uint32_t i : mesh.indices) {
            if (i >= mesh.vertices.size()) {
                Complain("mesh collider index " + std::to_string(i) + " is out of range (" +
                         std::to_string(mesh.vertices.size()) + " vertices)");
                return std::nullopt;
            }
        }
        out.mesh = std::make_unique<btTriangleMesh>();
        for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
            out.mesh->addTriangle(ToBt(mesh.vertices[mesh.indices[t]]), ToBt(mesh.vertices[mesh.indices[t + 1]]),
                                  ToBt(mesh.vertices[mesh.indices[t + 2]]));
        }
        out.shape = std::make_unique<btBvhTriangleMeshShape>(out.mesh.get(), true);
    }
    return out;
}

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
};

struct PhysicsWorld::ColliderRecord {
    ColliderId id;
    void* owner = nullptr;
    Body* body = nullptr;
    Pose pose;
    bool trigger = false;
    bool enabled = true;
    std::uint32_t layers = 1;
    Vec3 center;
    float innerRadius = 0.0f;
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btCollisionShape> shape;
    // Static colliders and triggers on bodies are objects of their own; solid colliders on a body
    // live inside the body's shape instead.
    std::unique_ptr<btCollisionObject> object;
    bool objectInWorld = false;

    bool Standalone() const { return body == nullptr || trigger; }
    btTransform Local() const { return ToBt(pose) * btTransform(btQuaternion::getIdentity(), ToBt(center)); }
};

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
        const Side a = Of(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const Side b = Of(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a.known || !b.known) {
            return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
                   (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
        }
        return Reports(a, b);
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

}  // namespace

PhysicsWorld::PhysicsWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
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
    if (!Finite(gravity)) {
        Complain("gravity must be finite (got " + Str(gravity) + ")");
        return;
    }
    gravity_ = gravity;
    world_->setGravity(ToBt(gravity));
    for (auto& [id, b] : bodies_) {
        if (b->useGravity && !b->kinematic) b->rigid->setGravity(ToBt(gravity));
        b->rigid->activate();
    }
}

void PhysicsWorld::Step(float dt) {
    if (!Finite(dt) || dt <= 0.0f) {
        Complain("Step needs a positive time step (got " + std::to_string(dt) + ")");
        return;
    }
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
    world_->stepSimulation(dt, 0, dt);
    for (ColliderRecord* c : attachedTriggers_) {
        c->object->setWorldTransform(c->body->rigid->getWorldTransform() * c->Local());
        world_->updateSingleAabb(c->object.get());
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

// ---------------------------------------------------------------- bodies

PhysicsWorld::Body* PhysicsWorld::FindBody(BodyId id, const char* what) const {
    const auto it = bodies_.find(id.value);
    if (it == bodies_.end()) {
        Complain(std::string(what) + ": no body with id " + std::to_string(id.value));
        return nullptr;
    }
    return it->second.get();
}

BodyId PhysicsWorld::AddBody(const BodyDesc& desc) {
    if (!Finite(desc.mass) || desc.mass <= 0.0f) {
        Complain("AddBody: mass must be positive and finite (got " + std::to_string(desc.mass) + ")");
        return {};
    }
    if (!Finite(desc.linearDamping) || !Finite(desc.angularDamping) || desc.linearDamping < 0 || desc.angularDamping < 0) {
        Complain("AddBody: damping must be non-negative and finite");
        return {};
    }
    Pose pose;
    if (!CleanPose({desc.position, desc.rotation}, pose, "AddBody")) return {};

    auto body = std::make_unique<Body>();
    body->id = BodyId{nextBodyId_++};
    body->owner = desc.owner;
    body->mass = desc.mass;
    body->kinematic = desc.kinematic;
    body->useGravity = desc.useGravity;
    body->continuous = desc.continuous;
    body->freezePosition = desc.freezePosition;
    body->freezeRotation = desc.freezeRotation;
    body->ownShape = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(desc.mass, nullptr, body->ownShape.get());
    info.m_linearDamping = desc.linearDamping;
    info.m_angularDamping = desc.angularDamping;
    body->rigid = std::make_unique<btRigidBody>(info);
    body->rigid->setWorldTransform(ToBt(pose));
    body->rigid->setInterpolationWorldTransform(ToBt(pose));
    body->rigid->setUserIndex(kBodyTag);
    body->rigid->setUserPointer(body.get());
    const BodyId id = body->id;
    Body& ref = *body;
    bodies_.emplace(id.value, std::move(body));
    RebuildBody(ref);
    return id;
}

void PhysicsWorld::AddBodyToWorld(Body& b) {
    world_->addRigidBody(b.rigid.get(), int(btBroadphaseProxy::DefaultFilter), int(btBroadphaseProxy::AllFilter));
    if (b.kinematic) {
        b.rigid->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        b.rigid->forceActivationState(ACTIVE_TAG);
        b.rigid->activate(true);
    }
    b.inWorld = true;
}

void PhysicsWorld::RefreshBounds() const {
    for (Body* b : staleBounds_) {
        b->staleBounds = false;
        world_->updateSingleAabb(b->rigid.get());
    }
    staleBounds_.clear();
}

void PhysicsWorld::RemoveBodyFromWorld(Body& b) {
    if (!b.inWorld) return;
    if (b.staleBounds) {
        b.staleBounds = false;
        std::erase(staleBounds_, &b);
    }
    world_->removeRigidBody(b.rigid.get());
    b.inWorld = false;
}

void PhysicsWorld::ConfigureBody(Body& b) {
    btRigidBody& r = *b.rigid;
    if (b.kinematic) {
        r.setMassProps(0.0f, btVector3(0, 0, 0));
        // Bullet marks massless bodies static; kinematic ones must stay in the moving list so their
        // velocity is derived from the poses set on them.
        r.setCollisionFlags((r.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                            btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        btVector3 inertia(0, 0, 0);
        if (b.solids.empty()) {
            inertia = btVector3(1, 1, 1) * (0.1f * b.mass);  // a half-unit sphere's, for a body with no shape
        } else {
            r.getCollisionShape()->calculateLocalInertia(b.mass, inertia);
        }
        r.setCollisionFlags(r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        r.setMassProps(b.mass, inertia);
    }
    r.setLinearFactor(Factors(b.freezePosition));
    r.setAngularFactor(Factors(b.freezeRotation));
    r.updateInertiaTensor();
    r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    r.setGravity(b.useGravity && !b.kinematic ? ToBt(gravity_) : btVector3(0, 0, 0));

    float inner = 0.0f;
    for (const ColliderRecord* c : b.solids) inner = inner == 0.0f ? c->innerRadius : std::min(inner, c->innerRadius);
    if (b.continuous && !b.kinematic && inner > 0.0f) {
        // Sweep whenever a step moves the body by more than half its thickness; the swept sphere is
        // a bit smaller than the body so resting contacts do not trigger it.
        r.setCcdMotionThreshold(0.5f * inner);
        r.setCcdSweptSphereRadius(0.9f * inner);
    } else {
        r.setCcdMotionThreshold(0.0f);
        r.setCcdSweptSphereRadius(0.0f);
    }
}

void PhysicsWorld::RebuildBody(Body& b) {
    RemoveBodyFromWorld(b);
    b.solids.clear();
    for (ColliderRecord* c : b.attached) {
        if (c->enabled && !c->trigger) b.solids.push_back(c);
    }
    std::unique_ptr<btCollisionShape> own;
    btCollisionShape* shape = nullptr;
    b.compound = false;
    if (b.solids.empty()) {
        own = std::make_unique<btEmptyShape>();
        shape = own.get();
    } else if (b.solids.size() == 1 && b.solids.front()->Local() == btTransform::getIdentity()) {
        // One centred collider: use its shape directly, which is cheaper and allows Bullet's
        // motion clamping for fast bodies.
        shape = b.solids.front()->shape.get();
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        for (const ColliderRecord* c : b.solids) compound->addChildShape(c->Local(), c->shape.get());
        shape = compound.get();
        own = std::move(compound);
        b.compound = true;
    }
    b.rigid->setCollisionShape(shape);
    b.ownShape = std::move(own);  // the old shape goes only after Bullet stopped using it
    ConfigureBody(b);
    AddBodyToWorld(b);
}

void PhysicsWorld::RemoveBody(BodyId id) {
    Body* b = FindBody(id, "RemoveBody");
    if (!b) return;
    const btTransform world = b->rigid->getWorldTransform();
    RemoveBodyFromWorld(*b);
    const std::vector<ColliderRecord*> attached = std::move(b->attached);
    b->attached.clear();
    b->solids.clear();
    for (ColliderRecord* c : attached) {
        if (c->objectInWorld) {
            world_->removeCollisionObject(c->object.get());
            c->objectInWorld = false;
            std::erase(attachedTriggers_, c);
        }
        c->pose = FromBt(world * ToBt(c->pose));
        c->body = nullptr;
    }
    bodies_.erase(id.value);
    for (ColliderRecord* c : attached) Activate(*c);
}

bool PhysicsWorld::HasBody(BodyId id) const { return bodies_.count(id.value) != 0; }

void* PhysicsWorld::BodyOwner(BodyId id) const {
    const Body* b = FindBody(id, "BodyOwner");
    return b ? b->owner : nullptr;
}

Pose PhysicsWorld::BodyPose(BodyId id) const {
    const Body* b = FindBody(id, "BodyPose");
    return b ? FromBt(b->rigid->getWorldTransform()) : Pose{};
}

PhysicsWorld::BodyState PhysicsWorld::ReadBody(BodyId id) const {
    const Body* b = FindBody(id, "ReadBody");
    if (!b) return {};
    return {FromBt(b->rigid->getWorldTransform()), FromBt(b->rigid->getLinearVelocity()),
            FromBt(b->rigid->getAngularVelocity())};
}

void PhysicsWorld::SyncAttachedTriggers(const Body& b) {
    for (ColliderRecord* c : b.attached) {
        if (c->objectInWorld) {
            c->object->setWorldTransform(b.rigid->getWorldTransform() * c->Local());
            world_->updateSingleAabb(c->object.get());
        }
    }
}

void PhysicsWorld::SetBodyTransform(Body& b, const Pose& pose, bool teleport) {
    const btTransform t = ToBt(pose);
    b.rigid->setWorldTransform(t);
    if (teleport || !b.kinematic) b.rigid->setInterpolationWorldTransform(t);
    // Bounds are refreshed before the next query or step, once however often it moves until then.
    if (b.inWorld && !b.staleBounds) {
        b.staleBounds = true;
        staleBounds_.push_back(&b);
    }
    SyncAttachedTriggers(b);
    b.rigid->activate();
}

void PhysicsWorld::SetBodyPose(BodyId id, const Pose& pose) {
    Body* b = FindBody(id, "SetBodyPose");
    Pose clean;
    if (b && CleanPose(pose, clean, "SetBodyPose")) SetBodyTransform(*b, clean, true);
}

void PhysicsWorld::MoveKinematicBody(BodyId id, const Pose& pose) {
    Body* b = FindBody(id, "MoveKinematicBody");
    Pose clean;
    if (b && CleanPose(pose, clean, "MoveKinematicBody")) SetBodyTransform(*b, clean, false);
}

Vec3 PhysicsWorld::Velocity(BodyId id) const {
    const Body* b = FindBody(id, "Velocity");
    return b ? FromBt(b->rigid->getLinearVelocity()) : Vec3{};
}

void PhysicsWorld::SetVelocity(BodyId id, const Vec3& velocity) {
    Body* b = FindBody(id, "SetVelocity");
    if (!b) return;
    if (!Finite(velocity)) {
        Complain("SetVelocity: velocity must be finite (got " + Str(velocity) + ")");
        return;
    }
    if (b->kinematic) return;  // a kinematic body's velocity comes from its moves
    b->rigid->setLinearVelocity(ToBt(velocity) * b->rigid->getLinearFactor());
    b->rigid->activate();
}

Vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
    const Body* b = FindBody(id, "AngularVelocity");
    return b ? FromBt(b->rigid->getAngularVelocity()) : Vec3{};
}

void PhysicsWorld::SetAngularVelocity(BodyId id, const Vec3& velocity) {
    Body* b = FindBody(id, "SetAngularVelocity");
    if (!b) return;
    if (!Finite(velocity)) {
        Complain("SetAngularVelocity: velocity must be finite (got " + Str(velocity) + ")");
        return;
    }
    if (b->kinematic) return;
    b->rigid->setAngularVelocity(ToBt(velocity) * b->rigid->getAngularFactor());
    b->rigid->activate();
}

void PhysicsWorld::AddForce(BodyId id, const Vec3& force, ForceMode mode) {
    Body* b = FindBody(id, "AddForce");
    if (!b || b->kinematic) return;
    if (!Finite(force)) {
        Complain("AddForce: force must be finite (got " + Str(force) + ")");
        return;
    }
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: b->rigid->applyCentralForce(f); break;
        case ForceMode::Acceleration: b->rigid->applyCentralForce(f * b->mass); break;
        case ForceMode::Impulse: b->rigid->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: b->rigid->applyCentralImpulse(f * b->mass); break;
    }
    b->rigid->activate();
}

void PhysicsWorld::AddForceAtPosition(BodyId id, const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    Body* b = FindBody(id, "AddForceAtPosition");
    if (!b || b->kinematic) return;
    if (!Finite(force) || !Finite(worldPoint)) {
        Complain("AddForceAtPosition: force and point must be finite");
        return;
    }
    const btVector3 f = ToBt(force);
    const btVector3 rel = ToBt(worldPoint) - b->rigid->getWorldTransform().getOrigin();
    switch (mode) {
        case ForceMode::Force: b->rigid->applyForce(f, rel); break;
        case ForceMode::Acceleration: b->rigid->applyForce(f * b->mass, rel); break;
        case ForceMode::Impulse: b->rigid->applyImpulse(f, rel); break;
        case ForceMode::VelocityChange: b->rigid->applyImpulse(f * b->mass, rel); break;
    }
    b->rigid->activate();
}

void PhysicsWorld::AddTorque(BodyId id, const Vec3& torque, ForceMode mode) {
    Body* b = FindBody(id, "AddTorque");
    if (!b || b->kinematic) return;
    if (!Finite(torque)) {
        Complain("AddTorque: torque must be finite (got " + Str(torque) + ")");
        return;
    }
    btRigidBody& r = *b->rigid;
    btVector3 t = ToBt(torque);
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        // Mass-independent modes: scale by the world inertia so the angular change is `torque` itself.
        const btMatrix3x3 basis = r.getWorldTransform().getBasis();
        const btVector3 invLocal = r.getInvInertiaDiagLocal();
        btVector3 local = basis.transpose() * t;
        for (int i = 0; i < 3; ++i) local[i] = invLocal[i] > 0 ? local[i] / invLocal[i] : 0.0f;
        t = basis * local;
    }
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        r.applyTorque(t);
    } else {
        r.applyTorqueImpulse(t);
    }
    r.activate();
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    Body* b = FindBody(id, "SetKinematic");
    if (!b || b->kinematic == kinematic) return;
    b->kinematic = kinematic;
    b->rigid->setLinearVelocity(btVector3(0, 0, 0));
    b->rigid->setAngularVelocity(btVector3(0, 0, 0));
    b->rigid->setInterpolationWorldTransform(b->rigid->getWorldTransform());
    b->rigid->clearForces();
    RebuildBody(*b);
    // Pairs the filter admits depend on the body kind; re-adding the triggers refreshes theirs.
    for (ColliderRecord* c : b->attached) {
        if (c->objectInWorld) {
            world_->removeCollisionObject(c->object.get());
            c->objectInWorld = false;
            std::erase(attachedTriggers_, c);
            Activate(*c);
        }
    }
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
    const Body* b = FindBody(id, "IsKinematic");
    return b && b->kinematic;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    Body* b = FindBody(id, "SetUseGravity");
    if (!b) return;
    b->useGravity = useGravity;
    ConfigureBody(*b);
    b->rigid->activate();
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    Body* b = FindBody(id, "SetMass");
    if (!b) return;
    if (!Finite(mass) || mass <= 0.0f) {
        Complain("SetMass: mass must be positive and finite (got " + std::to_string(mass) + ")");
        return;
    }
    b->mass = mass;
    ConfigureBody(*b);
}

void PhysicsWorld::SetContinuous(BodyId id, bool continuous) {
    Body* b = FindBody(id, "SetContinuous");
    if (!b) return;
    b->continuous = continuous;
    ConfigureBody(*b);
}

void PhysicsWorld::SetFreeze(BodyId id, const std::array<bool, 3>& position, const std::array<bool, 3>& rotation) {
    Body* b = FindBody(id, "SetFreeze");
    if (!b) return;
    b->freezePosition = position;
    b->freezeRotation = rotation;
    ConfigureBody(*b);
    b->rigid->setLinearVelocity(b->rigid->getLinearVelocity() * b->rigid->getLinearFactor());
    b->rigid->setAngularVelocity(b->rigid->getAngularVelocity() * b->rigid->getAngularFactor());
}

// ---------------------------------------------------------------- colliders

PhysicsWorld::ColliderRecord* PhysicsWorld::FindCollider(ColliderId id, const char* what) const {
    const auto it = colliders_.find(id.value);
    if (it == colliders_.end()) {
        Complain(std::string(what) + ": no collider with id " + std::to_string(id.value));
        return nullptr;
    }
    return it->second.get();
}

void PhysicsWorld::Adopt(ColliderRecord& c, BuiltShape&& built) {
    c.shape = std::move(built.shape);
    c.mesh = std::move(built.mesh);
    c.center = built.center;
    c.innerRadius = built.innerRadius;
}

ColliderId PhysicsWorld::AddCollider(const ColliderDesc& desc) {
    Body* body = nullptr;
    if (desc.body.IsValid()) {
        body = FindBody(desc.body, "AddCollider");
        if (!body) return {};
        if (std::holds_alternative<MeshShape>(desc.shape)) {
            Complain("AddCollider: mesh colliders are static level geometry and cannot be attached to a body");
            return {};
        }
    }
    Pose pose;
    if (!CleanPose(desc.pose, pose, "AddCollider")) return {};
    std::optional<BuiltShape> built = BuildShape(desc.shape);
    if (!built) return {};
    auto c = std::make_unique<ColliderRecord>();
    Adopt(*c, std::move(*built));
    c->id = ColliderId{nextColliderId_++};
    c->owner = desc.owner;
    c->body = body;
    c->pose = pose;
    c->trigger = desc.trigger;
    c->enabled = desc.enabled;
    c->layers = desc.layers;
    ColliderRecord& ref = *c;
    colliders_.emplace(c->id.value, std::move(c));
    if (body) {
        body->attached.push_back(&ref);
        if (!ref.trigger) RebuildBody(*body);
    }
    Activate(ref);
    return ref.id;
}

void PhysicsWorld::UpdateStandaloneTransform(ColliderRecord& c) {
    const btTransform base = c.body ? c.body->rigid->getWorldTransform() : btTransform::getIdentity();
    c.object->setWorldTransform(base * c.Local());
}

void PhysicsWorld::Activate(ColliderRecord& c) {
    if (!c.enabled || !c.Standalone() || c.objectInWorld) return;
    if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserIndex(kColliderTag);
        c.object->setUserPointer(&c);
    }
    c.object->setCollisionShape(c.shape.get());
    int flags = c.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    UpdateStandaloneTransform(c);
    world_->addCollisionObject(c.object.get(), int(btBroadphaseProxy::DefaultFilter), int(btBroadphaseProxy::AllFilter));
    // Static objects sleep like Bullet's own static bodies; triggers riding a body stay awake so
    // their overlaps are always current.
    c.object->forceActivationState(c.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    c.objectInWorld = true;
    if (c.body) attachedTriggers_.push_back(&c);
}

void PhysicsWorld::Deactivate(ColliderRecord& c, bool reportExits) {
    if (reportExits) tracker_.Forget(c.id);
    if (c.objectInWorld) {
        world_->removeCollisionObject(c.object.get());
        c.objectInWorld = false;
        if (c.body) std::erase(attachedTriggers_, &c);
    }
}

void PhysicsWorld::RemoveCollider(ColliderId id) {
    ColliderRecord* c = FindCollider(id, "RemoveCollider");
    if (!c) return;
    Deactivate(*c, true);
    if (Body* body = c->body) {
        std::erase(body->attached, c);
        if (!c->trigger) RebuildBody(*body);
    }
    colliders_.erase(id.value);
}

bool PhysicsWorld::HasCollider(ColliderId id) const { return colliders_.count(id.value) != 0; }

ColliderRef PhysicsWorld::Collider(ColliderId id) const {
    const ColliderRecord* c = FindCollider(id, "Collider");
    return c ? RefOf(*c) : ColliderRef{};
}

bool PhysicsWorld::SetColliderShape(ColliderId id, const ShapeDesc& shape) {
    ColliderRecord* c = FindCollider(id, "SetColliderShape");
    if (!c) return false;
    if (c->body && std::holds_alternative<MeshShape>(shape)) {
        Complain("SetColliderShape: mesh colliders cannot be attached to a body");
        return false;
    }
    std::optional<BuiltShape> built = BuildShape(shape);
    if (!built) return false;
    // Ongoing contacts carry on as Stay: only the geometry changes. The old shape lives until the
    // body has been rebuilt without it.
    Deactivate(*c, false);
    std::unique_ptr<btCollisionShape> old = std::move(c->shape);
    std::unique_ptr<btTriangleMesh> oldMesh = std::move(c->mesh);
    Adopt(*c, std::move(*built));
    if (c->body && !c->trigger) RebuildBody(*c->body);
    Activate(*c);
    return true;
}

void PhysicsWorld::SetColliderPose(ColliderId id, const Pose& pose) {
    ColliderRecord* c = FindCollider(id, "SetColliderPose");
    Pose clean;
    if (!c || !CleanPose(pose, clean, "SetColliderPose")) return;
    c->pose = clean;
    if (c->objectInWorld) {
        UpdateStandaloneTransform(*c);
        world_->updateSingleAabb(c->object.get());
    } else if (c->body && !c->trigger && c->enabled) {
        RebuildBody(*c->body);
    }
}

void PhysicsWorld::SetColliderTrigger(ColliderId id, bool trigger) {
    ColliderRecord* c = FindCollider(id, "SetColliderTrigger");
    if (!c || c->trigger == trigger) return;
    // The tracker sees the pair change kind and reports Exit of the old kind, Enter of the new.
    Deactivate(*c, false);
    c->trigger = trigger;
    if (c->body) RebuildBody(*c->body);
    Activate(*c);
}

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
    ColliderRecord* c = FindCollider(id, "SetColliderEnabled");
    if (!c || c->enabled == enabled) return;
    c->enabled = enabled;
    if (!enabled) Deactivate(*c, true);
    if (c->body && !c->trigger) RebuildBody(*c->body);
    if (enabled) Activate(*c);
}

bool PhysicsWorld::IsColliderEnabled(ColliderId id) const {
    const ColliderRecord* c = FindCollider(id, "IsColliderEnabled");
    return c && c->enabled;
}

void PhysicsWorld::SetColliderLayers(ColliderId id, std::uint32_t layers) {
    if (ColliderRecord* c = FindCollider(id, "SetColliderLayers")) c->layers = layers;
}

// ---------------------------------------------------------------- queries

bool PhysicsWorld::Passes(const ColliderRecord& c, const QueryFilter& f) {
    if (!c.enabled || (c.layers & f.layerMask) == 0 || c.id == f.ignore) return false;
    if (c.trigger && !f.hitTriggers) return false;
    if (!f.hitDynamicBodies && c.body && !c.body->kinematic) return false;
    return true;
}

bool PhysicsWorld::MayPass(const btCollisionObject* object, const QueryFilter& f) {
    if (object->getUserIndex() == kColliderTag) return Passes(*static_cast<const ColliderRecord*>(object->getUserPointer()), f);
    if (object->getUserIndex() != kBodyTag) return false;
    const auto* body = static_cast<const Body*>(object->getUserPointer());
    return std::any_of(body->solids.begin(), body->solids.end(), [&](const ColliderRecord* c) { return Passes(*c, f); });
}

std::vector<ColliderRef> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::uint32_t layerMask,
                                                     bool hitTriggers) const {
    RefreshBounds();
    std::vector<ColliderRef> found;
    if (!Finite(center) || !Finite(radius) || radius < 0.0f) {
        Complain("OverlapSphere: needs a finite centre and a non-negative radius (got " + std::to_string(radius) + ")");
        return found;
    }
    btSphereShape sphere(std::max(radius, kTouchTolerance));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));

    struct Callback : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe = nullptr;
        QueryFilter filter;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return ContactResultCallback::needsCollision(proxy) &&
                   MayPass(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
        }
        std::vector<ColliderRef>* out = nullptr;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            if (cp.getDistance() > kTouchTolerance) return 0;
            const bool firstIsProbe = w0->getCollisionObject() == probe;
            const ColliderRecord* c = Resolve(firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject(),
                                              firstIsProbe ? index1 : index0);
            if (c && Passes(*c, filter)) out->push_back(RefOf(*c));
            return 0;
        }
    } callback;
    callback.probe = &probe;
    callback.filter.layerMask = layerMask;
    callback.filter.hitTriggers = hitTriggers;
    callback.out = &found;
    callback.m_closestDistanceThreshold = kTouchTolerance;
    world_->contactTest(&probe, callback);

    std::sort(found.begin(), found.end(), [](const ColliderRef& l, const ColliderRef& r) { return l.collider < r.collider; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const ColliderRef& l, const ColliderRef& r) { return l.collider == r.collider; }),
                found.end());
    return found;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                std::uint32_t layerMask, bool hitTriggers) const {
    QueryFilter filter;
    filter.layerMask = layerMask;
    filter.hitTriggers = hitTriggers;
    return Raycast(origin, direction, maxDistance, filter);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                const QueryFilter& filter) const {
    RefreshBounds();
    if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance)) {
        Complain("Raycast: origin, direction and distance must be finite");
        return std::nullopt;
    }
    const Vec3 dir = direction.Normalized();
    if (dir.SqrLength() == 0.0f || maxDistance <= 0.0f) return std::nullopt;
    const float length = std::min(maxDistance, kMaxQueryDistance);
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);

    struct Callback : btCollisionWorld::RayResultCallback {
        QueryFilter filter;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return RayResultCallback::needsCollision(proxy) &&
                   MayPass(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
        }
        const ColliderRecord* hit = nullptr;
        btVector3 normal{0, 0, 0};
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            const ColliderRecord* c = Resolve(r.m_collisionObject, child);
            if (!c || !Passes(*c, filter) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            hit = c;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
    } callback;
    callback.filter = filter;
    world_->rayTest(from, to, callback);
    if (!callback.hit) return std::nullopt;

    RaycastHit hit;
    hit.collider = RefOf(*callback.hit);
    hit.distance = callback.m_closestHitFraction * length;
    hit.point = origin + dir * hit.distance;
    Vec3 n = FromBt(callback.normal).Normalized();
    if (Dot(n, dir) > 0.0f) n = -n;  // back faces of meshes report the other side
    hit.normal = n;
    return hit;
}

std::optional<RaycastHit> PhysicsWorld::CapsuleCast(const Vec3& center, float radius, float height,
                                                    const Vec3& direction, float maxDistance,
                                                    const QueryFilter& filter) const {
    RefreshBounds();
    if (!Finite(center) || !Finite(direction) || !Finite(radius) || !Finite(height) || std::isnan(maxDistance) ||
        radius <= 0.0f) {
        Complain("CapsuleCast: needs finite values and a positive radius");
        return std::nullopt;
    }
    const Vec3 dir = direction.Normalized();
    if (dir.SqrLength() == 0.0f || maxDistance <= 0.0f) return std::nullopt;
    const float length = std::min(maxDistance, kMaxQueryDistance);
    btCapsuleShape capsule(radius, std::max(0.0f, height - 2.0f * radius));
    const btTransform from(btQuaternion::getIdentity(), ToBt(center));
    const btTransform to(btQuaternion::getIdentity(), ToBt(center + dir * length));

    struct Callback : btCollisionWorld::ConvexResultCallback {
        QueryFilter filter;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return ConvexResultCallback::needsCollision(proxy) &&
                   MayPass(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
        }
        const ColliderRecord* hit = nullptr;
        btVector3 normal{0, 0, 0};
        btVector3 point{0, 0, 0};
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            const ColliderRecord* c = Resolve(r.m_hitCollisionObject, child);
            if (!c || !Passes(*c, filter) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            hit = c;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            point = r.m_hitPointLocal;
            return r.m_hitFraction;
        }
    } callback;
    callback.filter = filter;
    world_->convexSweepTest(&capsule, from, to, callback);
    if (!callback.hit) return std::nullopt;

    RaycastHit hit;
    hit.collider = RefOf(*callback.hit);
    hit.distance = callback.m_closestHitFraction * length;
    hit.point = FromBt(callback.point);
    Vec3 n = FromBt(callback.normal).Normalized();
    if (Dot(n, dir) > 0.0f) n = -n;
    hit.normal = n;
    return hit;
}

}  // namespace ms
