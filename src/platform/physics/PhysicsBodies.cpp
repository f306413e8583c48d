/*
 * Creates, moves, pushes and removes the rigid bodies of the world, each a Bullet body wrapped in
 * a record found by id. A body's shape is put together from its enabled, non-trigger colliders:
 * RebuildBody takes the body out of the world, picks the shape, lets ConfigureBody set mass,
 * gravity and sweeping, and has AddBodyToWorld put it back with fresh filter bits. Setters that
 * leave the shape alone call ConfigureBody by itself. Pose changes mark the body's bounds as
 * stale, and RefreshBounds brings them up to date later in one go.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/PhysicsWorldInternal.h"

namespace ms {

using namespace physics_internal;

// An unknown id is reported under the caller's name and gives null; the callers here then do
// nothing or return a default value.
PhysicsWorld::Body* PhysicsWorld::FindBody(BodyId id, const char* what) const {
    const auto it = bodies_.find(id.value);
    MS_FAIL_COND_V(it == bodies_.end(), nullptr, "PhysicsWorld",
                   std::string(what) + ": no body with id " + std::to_string(id.value));
    return it->second.get();
}

BodyId PhysicsWorld::AddBody(const BodyDesc& desc) {
    // NaN compares false with <= 0, so it takes the finite test to reject it.
    MS_FAIL_COND_V(!Finite(desc.mass) || desc.mass <= 0.0f, {}, "PhysicsWorld",
                   "AddBody: mass must be positive and finite (got " + std::to_string(desc.mass) + ")");
    MS_FAIL_COND_V(!Finite(desc.linearDamping) || !Finite(desc.angularDamping) || desc.linearDamping < 0 ||
                       desc.angularDamping < 0,
                   {}, "PhysicsWorld", "AddBody: damping must be non-negative and finite");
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
    // Bullet's constructor info needs a shape to start from. RebuildBody below replaces it, sets
    // the inertia and adds the body to the world.
    body->ownShape = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(desc.mass, nullptr, body->ownShape.get());
    info.m_linearDamping = desc.linearDamping;
    info.m_angularDamping = desc.angularDamping;
    body->rigid = std::make_unique<btRigidBody>(info);
    body->rigid->setWorldTransform(ToBt(pose));
    // A kinematic body's velocity is measured from this pose to the current one, so leaving it at
    // the origin would look like a jump in the first step.
    body->rigid->setInterpolationWorldTransform(ToBt(pose));
    body->rigid->setUserIndex(kBodyTag);
    body->rigid->setUserPointer(body.get());
    const BodyId id = body->id;
    // The record lives on the heap, so this reference and the user pointer stay valid when the map
    // takes ownership or rehashes.
    Body& ref = *body;
    bodies_.emplace(id.value, std::move(body));
    RebuildBody(ref);
    return id;
}

void PhysicsWorld::AddBodyToWorld(Body& b) {
    // A body meets what any of its solid colliders meets; the contact list sorts out which child.
    std::uint32_t group = 0, mask = 0;
    // A body with one Default and one Player collider gets group 1 | 2 = 3 and mask 11 | 15 = 15,
    // so it meets the player's sensors through its Player part.
    for (const ColliderRecord* c : b.solids) {
        group |= CollisionLayerBit(c->layer);
        mask |= CollisionLayerMask(c->layer);
    }
    // Without solid colliders both values would be 0, which passes no filter, so the body counts
    // as Default.
    if (b.solids.empty()) {
        group = CollisionLayerBit(CollisionLayer::Default);
        mask = CollisionLayerMask(CollisionLayer::Default);
    }
    world_->addRigidBody(b.rigid.get(), int(group), int(mask));
    if (b.kinematic || b.vehicles > 0) {
        b.rigid->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // Forced because the plain setter leaves a body in DISABLE_DEACTIVATION as it is, and one
        // that was kinematic before could then not go to sleep.
        b.rigid->forceActivationState(ACTIVE_TAG);
        b.rigid->activate(true);
    }
    b.inWorld = true;
}

void PhysicsWorld::RefreshBounds() const {
    // Bodies are listed once, guarded by staleBounds; clearing the flag lets the next move list
    // the body again.
    for (Body* b : staleBounds_) {
        b->staleBounds = false;
        world_->updateSingleAabb(b->rigid.get());
        for (ColliderRecord* c : b->attached) {
            if (c->objectInWorld) world_->updateSingleAabb(c->object.get());
        }
    }
    staleBounds_.clear();
}

void PhysicsWorld::RemoveBodyFromWorld(Body& b) {
    if (!b.inWorld) return;
    // The list holds raw pointers, and a body outside the world has no broadphase entry to update,
    // so it must leave the list first.
    if (b.staleBounds) {
        b.staleBounds = false;
        std::erase(staleBounds_, &b);
    }
    world_->removeRigidBody(b.rigid.get());
    b.inWorld = false;
}

// Needs b.solids and the collision shape to be current, as inertia and sweep sizes come from them.
// Mass is set before gravity because Bullet stores gravity as a force, mass times acceleration.
// For kinematic bodies the mass call also comes before the flag change, since a zero mass raises
// the static flag.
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
            // A solid sphere has 0.4 * m * r * r, which is 0.1 * m at r = 0.5; a mass of 10 gives
            // 1 on each axis. Zero inertia would keep the body from turning at all.
            inertia = btVector3(1, 1, 1) * (0.1f * b.mass);  // a half-unit sphere's, for a body with no shape
        } else {
            r.getCollisionShape()->calculateLocalInertia(b.mass, inertia);
        }
        r.setCollisionFlags(r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        r.setMassProps(b.mass, inertia);
    }
    r.setLinearFactor(Factors(b.freezePosition));
    r.setAngularFactor(Factors(b.freezeRotation));
    // Torques use the inverse inertia in world axes, which has to be derived again from the local
    // values just set.
    r.updateInertiaTensor();
    // Without this flag addRigidBody would overwrite the gravity set below with the world's, and
    // useGravity = false would be lost.
    r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    r.setGravity(b.useGravity && !b.kinematic ? ToBt(gravity_) : btVector3(0, 0, 0));

    float inner = 0.0f;
    // The thinnest collider decides, with 0 meaning none seen yet. Inner radii of 0.5 and 0.2 give
    // 0.2, so sweeping starts above 0.1 of motion per step with a sphere of 0.18.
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
    // Bullet fixes filter bits and pairs when a body is added, so the body goes out before its
    // shape, flags or layers change.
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
        // The compound points at the child shapes without owning them. A collider's shape may be
        // freed only after its body has been rebuilt without it.
        for (const ColliderRecord* c : b.solids) compound->addChildShape(c->Local(), c->shape.get());
        shape = compound.get();
        own = std::move(compound);
        b.compound = true;
    }
    b.rigid->setCollisionShape(shape);
    b.ownShape = std::move(own);  // the old shape goes only after Bullet stopped using it
    // Must come before the body is added, as Bullet reads the static flag then to decide whether
    // the body joins its list of moving ones.
    ConfigureBody(b);
    AddBodyToWorld(b);
}

// Removes the body but keeps its colliders, which stay where they are as standalone ones. The list
// of them is moved out first because it has to outlive the record.
void PhysicsWorld::RemoveBody(BodyId id) {
    Body* b = FindBody(id, "RemoveBody");
    if (!b) return;
    RemoveVehiclesOf(*b);
    const btTransform world = b->rigid->getWorldTransform();
    RemoveBodyFromWorld(*b);
    const std::vector<ColliderRecord*> attached = std::move(b->attached);
    b->attached.clear();
    b->solids.clear();
    for (ColliderRecord* c : attached) {
        // Activate skips an object that is already in the world, so triggers are taken out here to
        // come back with the flags of a collider without a body.
        if (c->objectInWorld) {
            world_->removeCollisionObject(c->object.get());
            c->objectInWorld = false;
            std::erase(attachedTriggers_, c);
        }
        // The pose was relative to the body and now becomes a world pose. With an unrotated body
        // at (5, 0, 0), a collider at (0, 1, 0) ends up at (5, 1, 0).
        c->pose = FromBt(world * ToBt(c->pose));
        c->body = nullptr;
    }
    bodies_.erase(id.value);
    // Runs after the body is gone, so its rigid body no longer uses these shapes. Disabled
    // colliders stay out.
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
    // Bounds wait for the next query (RefreshBounds) or step (the triggers are awake), so a body
    // moved several times a frame re-bounds its triggers once.
    for (ColliderRecord* c : b.attached) {
        // Colliders without an object in the world need no move of their own: solid ones are part
        // of the body's shape, and the others are placed when activated.
        if (c->objectInWorld) c->object->setWorldTransform(b.rigid->getWorldTransform() * c->Local());
    }
}

void PhysicsWorld::SetBodyTransform(Body& b, const Pose& pose, bool teleport) {
    const btTransform t = ToBt(pose);
    b.rigid->setWorldTransform(t);
    // A kinematic body that is moved rather than teleported keeps its old interpolation pose, and
    // Bullet takes the velocity from the difference: 0.1 units in a 0.02 s step is 5 units per
    // second. Updating it here makes the change a jump without speed.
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

// On a dynamic body this does the same as SetBodyPose, because SetBodyTransform keeps the old
// interpolation pose for kinematic bodies alone.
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
    MS_FAIL_COND(!Finite(velocity), "PhysicsWorld", "SetVelocity: velocity must be finite (got " + Str(velocity) + ")");
    if (b->kinematic) return;  // a kinematic body's velocity comes from its moves
    // The linear factor drops the speed along frozen axes: with factor (1, 0, 1), a velocity of
    // (3, 2, 0) becomes (3, 0, 0).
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
    MS_FAIL_COND(!Finite(velocity), "PhysicsWorld",
                 "SetAngularVelocity: velocity must be finite (got " + Str(velocity) + ")");
    if (b->kinematic) return;
    b->rigid->setAngularVelocity(ToBt(velocity) * b->rigid->getAngularFactor());
    b->rigid->activate();
}

void PhysicsWorld::AddForce(BodyId id, const Vec3& force, ForceMode mode) {
    Body* b = FindBody(id, "AddForce");
    if (!b || b->kinematic) return;
    MS_FAIL_COND(!Finite(force), "PhysicsWorld", "AddForce: force must be finite (got " + Str(force) + ")");
    const btVector3 f = ToBt(force);
    // Forces add up until the next step, while impulses change the velocity at once. Bullet
    // divides both by the mass, so the two mass-independent modes multiply by it first: an
    // acceleration of 3 on a mass of 4 is applied as a force of 12.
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
    MS_FAIL_COND(!Finite(force) || !Finite(worldPoint), "PhysicsWorld",
                 "AddForceAtPosition: force and point must be finite");
    const btVector3 f = ToBt(force);
    // Bullet wants the point as an offset from the centre of mass in world axes, and the body's
    // origin is that centre.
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
    MS_FAIL_COND(!Finite(torque), "PhysicsWorld", "AddTorque: torque must be finite (got " + Str(torque) + ")");
    btRigidBody& r = *b->rigid;
    btVector3 t = ToBt(torque);
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        // Mass-independent modes: scale by the world inertia so the angular change is `torque` itself.
        const btMatrix3x3 basis = r.getWorldTransform().getBasis();
        const btVector3 invLocal = r.getInvInertiaDiagLocal();
        btVector3 local = basis.transpose() * t;
        // The inertia is diagonal in the body's own axes, hence the turn into them and back. With
        // an inverse inertia of 0.5, a wanted change of 3 becomes a torque of 6, which Bullet
        // turns back into 3. An inverse of 0 means the axis cannot turn, so it gets no torque and
        // no division by zero.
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
    // Nothing of the old mode carries over: speeds and gathered forces are dropped, and the
    // interpolation pose is matched so that no velocity is derived from an earlier move.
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
    // A sleeping body would hang in place after gravity is switched on, so it is woken.
    b->rigid->activate();
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    Body* b = FindBody(id, "SetMass");
    if (!b) return;
    MS_FAIL_COND(!Finite(mass) || mass <= 0.0f, "PhysicsWorld",
                 "SetMass: mass must be positive and finite (got " + std::to_string(mass) + ")");
    // Inertia follows the mass, so the body is configured again. A kinematic body just remembers
    // the value and takes it up when it turns dynamic.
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
    // Uses the factors ConfigureBody has just set, so motion the body already had along a newly
    // frozen axis stops too.
    b->rigid->setLinearVelocity(b->rigid->getLinearVelocity() * b->rigid->getLinearFactor());
    b->rigid->setAngularVelocity(b->rigid->getAngularVelocity() * b->rigid->getAngularFactor());
}

}  // namespace ms
