/*
 * Answers spatial questions about the physics world: which colliders touch a sphere, and what a
 * ray, sphere or capsule meets first on a straight path. A query refreshes the bounds, then hands
 * Bullet a callback that carries a QueryFilter. Filtering happens twice: MayPass turns away whole
 * Bullet objects before the detailed shape tests, and Passes then judges the single collider that
 * Resolve finds for a reported hit. SphereCast and CapsuleCast check their input and share Sweep,
 * which relies on those checks.
 */
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include "platform/physics/PhysicsWorldInternal.h"

namespace ms {

using namespace physics_internal;

// A layers value of 0 never matches, and 0b0101 against mask 0b0010 gives 0 and is rejected. A
// default ignore holds the invalid id 0, so it excludes no valid collider.
bool PhysicsWorld::Passes(const ColliderRecord& c, const QueryFilter& f) {
    if (!c.enabled || (c.layers & f.layerMask) == 0 || c.id == f.ignore) return false;
    if (c.trigger && !f.hitTriggers) return false;
    // The body's kinematic flag picks which of the two hit flags applies. Static colliders have no
    // body and skip this test, so they count even with both flags off.
    if (c.body && (c.body->id == f.ignoreBody || !(c.body->kinematic ? f.hitKinematicBodies : f.hitDynamicBodies))) return false;
    return true;
}

// Coarse test on a whole Bullet object. A body passes when at least one of its solids would, so a
// later hit on it must still be checked for the exact collider. Objects with another tag are
// turned away before their user pointer is cast.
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
    MS_FAIL_COND_V(
        !Finite(center) || !Finite(radius) || radius < 0.0f, found, "PhysicsWorld",
        "OverlapSphere: needs a finite centre and a non-negative radius (got " + std::to_string(radius) + ")");
    // A radius of 0 is allowed and becomes kTouchTolerance, so a point query still has a shape
    // with some size.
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
            // Bullet may pass the probe as either object of the pair. The other object and its
            // index must come from the same side, or the wrong collider is resolved.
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

    // One collider can yield several contact points, and unique only drops neighbours, so equal
    // ids are sorted together first: 7, 3, 7 becomes 3, 7, 7 and then 3, 7.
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
    MS_FAIL_COND_V(!Finite(origin) || !Finite(direction) || std::isnan(maxDistance), std::nullopt, "PhysicsWorld",
                   "Raycast: origin, direction and distance must be finite");
    const Vec3 dir = direction.Normalized();
    // A direction that ends up zero, or a distance of zero or less, counts as a plain miss and is
    // not reported as an error.
    if (dir.SqrLength() == 0.0f || maxDistance <= 0.0f) return std::nullopt;
    // Only NaN was rejected above, so an infinite distance can arrive here; the cut to
    // kMaxQueryDistance keeps the end point finite.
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
            // For a compound shape Bullet reports the child in m_triangleIndex, which lets Resolve
            // tell a body's colliders apart; -1 means no part was given.
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            const ColliderRecord* c = Resolve(r.m_collisionObject, child);
            // Returning the old fraction for a rejected hit leaves the ray at its current length,
            // so a filtered collider cannot hide one behind it. On equal fractions the first hit
            // stays.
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
    if (!Finite(center) || !Finite(direction) || !Finite(radius) || !Finite(height) || std::isnan(maxDistance) ||
        radius <= 0.0f) {
        Diagnose("PhysicsWorld", "CapsuleCast: needs finite values and a positive radius");
        return std::nullopt;
    }
    // Here height counts both caps, while Bullet wants only the straight part: height 2 and radius
    // 0.5 give 1. With height 0.8 the result is -0.2, raised to 0, and the capsule acts as a
    // sphere.
    const btCapsuleShape capsule(radius, std::max(0.0f, height - 2.0f * radius));
    return Sweep(capsule, center, direction, maxDistance, filter);
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                                   float maxDistance, const QueryFilter& filter) const {
    MS_FAIL_COND_V(
        !Finite(origin) || !Finite(direction) || !Finite(radius) || std::isnan(maxDistance) || radius <= 0.0f,
        std::nullopt, "PhysicsWorld", "SphereCast: needs finite values and a positive radius");
    const btSphereShape sphere(radius);
    return Sweep(sphere, origin, direction, maxDistance, filter);
}

// Moves the shape without turning it, so a capsule stays upright on world Y. Finite checks belong
// to the callers. The shape is needed only during the call, so callers can pass a local.
std::optional<RaycastHit> PhysicsWorld::Sweep(const btConvexShape& shape, const Vec3& origin, const Vec3& direction,
                                              float maxDistance, const QueryFilter& filter) const {
    RefreshBounds();
    const Vec3 dir = direction.Normalized();
    if (dir.SqrLength() == 0.0f || maxDistance <= 0.0f) return std::nullopt;
    const float length = std::min(maxDistance, kMaxQueryDistance);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));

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
            // Despite its name, this Bullet field holds a world-space point, so unlike the normal
            // it needs no transform.
            point = r.m_hitPointLocal;
            return r.m_hitFraction;
        }
    } callback;
    callback.filter = filter;
    world_->convexSweepTest(&shape, from, to, callback);
    if (!callback.hit) return std::nullopt;

    RaycastHit hit;
    hit.collider = RefOf(*callback.hit);
    // This is how far the shape's centre travelled, not the distance to hit.point: a sphere of
    // radius 1 starting 5 units from a wall and moving straight at it reports about 4.
    hit.distance = callback.m_closestHitFraction * length;
    hit.point = FromBt(callback.point);
    Vec3 n = FromBt(callback.normal).Normalized();
    if (Dot(n, dir) > 0.0f) n = -n;
    hit.normal = n;
    return hit;
}

}  // namespace ms
