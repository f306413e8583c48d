/*
 * Builds Bullet shapes from shape descriptions and keeps the collider records that own them. A
 * solid collider on a body becomes part of that body's shape through RebuildBody, while other
 * colliders get a collision object of their own, put in and taken out of the world by Activate and
 * Deactivate. Changes that Bullet reads only on adding follow one pattern: deactivate, change the
 * record, rebuild the body if needed, activate. That order matters because rebuilding and
 * activating both read the record's current fields.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/PhysicsWorldInternal.h"

namespace ms {

using namespace physics_internal;

// Checks the description before it creates the Bullet shape and touches no collider, so a caller
// that gets nullopt can carry on with what it had.
std::optional<PhysicsWorld::BuiltShape> PhysicsWorld::BuildShape(const ShapeDesc& desc) {
    BuiltShape out;
    if (const auto* box = std::get_if<BoxShape>(&desc)) {
        MS_FAIL_COND_V(
            !Finite(box->center) || !Finite(box->size) || box->size.x <= 0 || box->size.y <= 0 || box->size.z <= 0,
            std::nullopt, "PhysicsWorld", "box collider size must be positive and finite (got " + Str(box->size) + ")");
        // btBoxShape takes half extents. A size of (2, 1, 0.1) gives (1, 0.5, 0.05), so the inner
        // radius is 0.05 and the margin at most 0.025.
        const btVector3 half = ToBt(box->size * 0.5f);
        auto shape = std::make_unique<btBoxShape>(half);
        // Thin boxes need a margin smaller than their half thickness or Bullet inflates them.
        shape->setMargin(std::min(kBoxMargin, 0.5f * half[half.minAxis()]));
        out.innerRadius = half[half.minAxis()];
        out.center = box->center;
        out.shape = std::move(shape);
    } else if (const auto* sphere = std::get_if<SphereShape>(&desc)) {
        MS_FAIL_COND_V(
            !Finite(sphere->center) || !Finite(sphere->radius) || sphere->radius <= 0, std::nullopt, "PhysicsWorld",
            "sphere collider radius must be positive and finite (got " + std::to_string(sphere->radius) + ")");
        out.shape = std::make_unique<btSphereShape>(sphere->radius);
        out.innerRadius = sphere->radius;
        out.center = sphere->center;
    } else if (const auto* capsule = std::get_if<CapsuleShape>(&desc)) {
        if (!Finite(capsule->center) || !Finite(capsule->radius) || !Finite(capsule->height) || capsule->radius <= 0 ||
            capsule->height < 0) {
            Diagnose("PhysicsWorld", "capsule collider needs a positive radius and a non-negative height (got radius " +
                                         std::to_string(capsule->radius) + ", height " +
                                         std::to_string(capsule->height) + ")");
            return std::nullopt;
        }
        // A height below two radii leaves just the caps: a sphere.
        const float cylinder = std::max(0.0f, capsule->height - 2.0f * capsule->radius);
        // Bullet counts the height between the cap centres: height 2 with radius 0.5 passes 1, and
        // height 0.8 with the same radius passes 0.
        out.shape = std::make_unique<btCapsuleShape>(capsule->radius, cylinder);
        out.innerRadius = capsule->radius;
        out.center = capsule->center;
    } else {
        const auto& mesh = std::get<MeshShape>(desc);
        MS_FAIL_COND_V(mesh.indices.empty() || mesh.indices.size() % 3 != 0, std::nullopt, "PhysicsWorld",
                       "mesh collider needs a non-empty index list in threes (got " +
                           std::to_string(mesh.indices.size()) + " indices)");
        for (const Vec3& v : mesh.vertices) {
            MS_FAIL_COND_V(!Finite(v), std::nullopt, "PhysicsWorld",
                           "mesh collider has a non-finite vertex (" + Str(v) + ")");
        }
        // The triangles below read vertices by these indices without another check.
        for (const std::uint32_t i : mesh.indices) {
            MS_FAIL_COND_V(i >= mesh.vertices.size(), std::nullopt, "PhysicsWorld",
                           "mesh collider index " + std::to_string(i) + " is out of range (" +
                               std::to_string(mesh.vertices.size()) + " vertices)");
        }
        out.mesh = std::make_unique<btTriangleMesh>();
        for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
            out.mesh->addTriangle(ToBt(mesh.vertices[mesh.indices[t]]), ToBt(mesh.vertices[mesh.indices[t + 1]]),
                                  ToBt(mesh.vertices[mesh.indices[t + 2]]));
        }
        // The shape reads its triangles from the mesh without owning it, so the two travel
        // together in BuiltShape and the mesh must live as long as the shape.
        out.shape = std::make_unique<btBvhTriangleMeshShape>(out.mesh.get(), true);
    }
    return out;
}

PhysicsWorld::ColliderRecord* PhysicsWorld::FindCollider(ColliderId id, const char* what) const {
    const auto it = colliders_.find(id.value);
    MS_FAIL_COND_V(it == colliders_.end(), nullptr, "PhysicsWorld",
                   std::string(what) + ": no collider with id " + std::to_string(id.value));
    return it->second.get();
}

// Hands over ownership of shape and mesh. AddCollider passes a fresh record and SetColliderShape
// moves the old pair out first, so neither call frees a shape that Bullet still uses.
void PhysicsWorld::Adopt(ColliderRecord& c, BuiltShape&& built) {
    c.shape = std::move(built.shape);
    c.mesh = std::move(built.mesh);
    c.center = built.center;
    c.innerRadius = built.innerRadius;
}

ColliderId PhysicsWorld::AddCollider(const ColliderDesc& desc) {
    Body* body = nullptr;
    // An invalid id means a collider without a body, whose pose is in world space. A valid id that
    // finds no body is an error and adds nothing.
    if (desc.body.IsValid()) {
        body = FindBody(desc.body, "AddCollider");
        if (!body) return {};
        MS_FAIL_COND_V(std::holds_alternative<MeshShape>(desc.shape), {}, "PhysicsWorld",
                       "AddCollider: mesh colliders are static level geometry and cannot be attached to a body");
    }
    Pose pose;
    if (!CleanPose(desc.pose, pose, "AddCollider")) return {};
    // The last step that can fail; no id has been used and nothing registered up to here.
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
    c->layer = desc.layer;
    ColliderRecord& ref = *c;
    colliders_.emplace(c->id.value, std::move(c));
    if (body) {
        // RebuildBody gathers the solids from this list, so the collider has to be in it first. A
        // trigger does not change the body's shape and is left to Activate.
        body->attached.push_back(&ref);
        if (!ref.trigger) RebuildBody(*body);
    }
    Activate(ref);
    return ref.id;
}

void PhysicsWorld::UpdateStandaloneTransform(ColliderRecord& c) {
    // An attached collider's pose is relative to its body; without a body the pose is already in
    // world space.
    const btTransform base = c.body ? c.body->rigid->getWorldTransform() : btTransform::getIdentity();
    c.object->setWorldTransform(base * c.Local());
}

void PhysicsWorld::Activate(ColliderRecord& c) {
    // These tests let callers run it after any change: a collider that is disabled, has no object
    // of its own or is already in the world is left alone.
    if (!c.enabled || !c.Standalone() || c.objectInWorld) return;
    if (!c.object) {
        // Made on first use and kept when the collider is deactivated. The tag and pointer lead
        // from a Bullet object back to its record.
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserIndex(kColliderTag);
        c.object->setUserPointer(&c);
    }
    c.object->setCollisionShape(c.shape.get());
    // An attached one moves with its body, so it is marked kinematic instead of static. The
    // no-response flag keeps a trigger's overlaps from pushing anything.
    int flags = c.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    UpdateStandaloneTransform(c);
    world_->addCollisionObject(c.object.get(), int(CollisionLayerBit(c.layer)), int(CollisionLayerMask(c.layer)));
    // Static objects sleep like Bullet's own static bodies; triggers riding a body stay awake so
    // their overlaps are always current.
    c.object->forceActivationState(c.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    c.objectInWorld = true;
    // Deactivate takes it out again, so a collider is listed once at most.
    if (c.body) attachedTriggers_.push_back(&c);
}

// Pass true when the collider stops taking part, so that its ongoing pairs get an Exit, and false
// when it goes straight back in and those pairs may continue. The tracker call does not depend on
// objectInWorld, since a solid collider on a body can have contacts without an object of its own.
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
        // Off the list before the rebuild, or the body would pick the shape up again. The record,
        // which owns that shape, is erased last.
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
    MS_FAIL_COND_V(c->body && std::holds_alternative<MeshShape>(shape), false, "PhysicsWorld",
                   "SetColliderShape: mesh colliders cannot be attached to a body");
    // Built before anything is taken out, so a bad description leaves the old shape in use.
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
    // A collider with its own object is moved in place, and its bounds are updated at once for the
    // next query. One that is out of the world just keeps the pose until it is activated.
    if (c->objectInWorld) {
        UpdateStandaloneTransform(*c);
        world_->updateSingleAabb(c->object.get());
    } else if (c->body && !c->trigger && c->enabled) {
        // The offset is built into the body's shape, so it takes a rebuild to change it.
        RebuildBody(*c->body);
    }
}

void PhysicsWorld::SetColliderTrigger(ColliderId id, bool trigger) {
    ColliderRecord* c = FindCollider(id, "SetColliderTrigger");
    if (!c || c->trigger == trigger) return;
    // The tracker sees the pair change kind and reports Exit of the old kind, Enter of the new.
    Deactivate(*c, false);
    c->trigger = trigger;
    // Needed in both directions: a collider that becomes a trigger leaves the body's shape, and
    // one that becomes solid joins it.
    if (c->body) RebuildBody(*c->body);
    Activate(*c);
}

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
    ColliderRecord* c = FindCollider(id, "SetColliderEnabled");
    if (!c || c->enabled == enabled) return;
    // Set before the calls below, as both RebuildBody and Activate read it.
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
    // Just stored: these bits are not part of the filter handed to Bullet, so nothing has to be
    // added again.
    if (ColliderRecord* c = FindCollider(id, "SetColliderLayers")) c->layers = layers;
}

void PhysicsWorld::SetColliderLayer(ColliderId id, CollisionLayer layer) {
    ColliderRecord* c = FindCollider(id, "SetColliderLayer");
    if (!c || c->layer == layer) return;
    MS_FAIL_COND(static_cast<std::size_t>(layer) >= static_cast<std::size_t>(CollisionLayer::Count), "PhysicsWorld",
                 "SetColliderLayer: no such collision layer");
    // Bullet filters pairs only when they are made: the object goes out and back in.
    Deactivate(*c, false);
    c->layer = layer;
    // A solid collider on a body has no filter of its own; AddBodyToWorld combines the layers of
    // all the solids again during the rebuild.
    if (c->body && !c->trigger && c->enabled) RebuildBody(*c->body);
    Activate(*c);
}

}  // namespace ms
