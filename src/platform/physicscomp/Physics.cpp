/*
 * Answers physics queries and gravity requests from game code. A query takes the active scene,
 * asks its world, and maps the collider handles that come back to components through the scene's
 * link table. Gravity goes to the current system instead and needs no active scene. Nothing is
 * cached here, so each call sees the world as it is at that moment.
 */
#include "platform/physicscomp/Physics.h"

#include "platform/core/Bind.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/CapsuleCollider.h"
#include "platform/physicscomp/CharacterController.h"
#include "platform/physicscomp/MeshCollider.h"
#include "platform/physicscomp/PhysicsScene.h"
#include "platform/physicscomp/PhysicsSystem.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/physicscomp/SphereCollider.h"

namespace ms {

// For a collider riding a body this is the collider's own transform, which may lie below the
// body's object. An unfilled hit gives null.
Transform* ColliderHit::transform() const { return collider ? &collider->transform() : nullptr; }

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, std::uint32_t layerMask,
                                              bool hitTriggers) {
    std::vector<Collider*> out;
    const PhysicsScene* scene = PhysicsSystem::Active();
    if (!scene) return out;
    for (const ColliderRef& ref : scene->World().OverlapSphere(center, radius, layerMask, hitTriggers)) {
        // A handle can outlive its component, so the lookup may give null; such entries are
        // dropped and the rest keep their order.
        if (Collider* c = scene->ColliderFor(ref.collider)) out.push_back(c);
    }
    return out;
}

namespace {

// Fills `hit` from a world hit; false when the collider has no component (it just left).
bool Report(const PhysicsScene& scene, const std::optional<RaycastHit>& found, ColliderHit* hit) {
    if (!found) return false;
    Collider* collider = scene.ColliderFor(found->collider.collider);
    if (!collider) return false;
    // Callers that only need yes or no pass null. On a false return `hit` keeps its earlier
    // contents, so read it only after true.
    if (hit) {
        hit->collider = collider;
        hit->rigidbody = collider->attachedRigidbody();
        hit->point = found->point;
        hit->normal = found->normal;
        hit->distance = found->distance;
    }
    return true;
}

}  // namespace

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, ColliderHit* hit,
                      std::uint32_t layerMask, bool hitTriggers) {
    const PhysicsScene* scene = PhysicsSystem::Active();
    if (!scene) return false;
    return Report(*scene, scene->World().Raycast(origin, direction, maxDistance, layerMask, hitTriggers), hit);
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                         ColliderHit* hit, std::uint32_t layerMask, bool hitTriggers, bool hitBodies) {
    const PhysicsScene* scene = PhysicsSystem::Active();
    if (!scene) return false;
    QueryFilter filter;
    // Both body flags follow `hitBodies`; clearing just one would still let the other kind of body
    // stop the sweep.
    filter.layerMask = layerMask;
    filter.hitTriggers = hitTriggers;
    filter.hitDynamicBodies = hitBodies;
    filter.hitKinematicBodies = hitBodies;
    return Report(*scene, scene->World().SphereCast(origin, radius, direction, maxDistance, filter), hit);
}

Vec3 Physics::Gravity() {
    const PhysicsSystem* system = PhysicsSystem::Current();
    // Without a system, callers still get a usable downward pull of 9.81.
    return system ? system->Gravity() : Vec3{0.0f, -9.81f, 0.0f};
}

void Physics::SetGravity(const Vec3& gravity) {
    // Without a system the value is dropped, not kept for later: setting zero then still reads
    // back as -9.81 on Y.
    if (PhysicsSystem* system = PhysicsSystem::Current()) system->SetGravity(gravity);
}

void RegisterPhysicsTypes() {
    RegisterCoreTypes();
    RegisterComponent<Rigidbody>();
    // The base is registered ahead of MeshCollider and CharacterController, which derive from it.
    RegisterComponent<Collider>();
    RegisterComponent<BoxCollider>();
    RegisterComponent<SphereCollider>();
    RegisterComponent<CapsuleCollider>();
    RegisterComponent<MeshCollider>();
    RegisterComponent<CharacterController>();
}

}  // namespace ms
