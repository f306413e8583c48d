/*
 * Puts wheeled vehicles on dynamic bodies through Bullet's btRaycastVehicle, which finds the
 * ground with one ray per wheel. AddVehicle checks the description, builds the ray caster and the
 * vehicle, and stores them under a new id that the other calls look up. Index i means the same
 * wheel in the stored descriptions and in Bullet's vehicle. Each body counts its vehicles, and
 * adding or steering one keeps the body from falling asleep.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/PhysicsWorldInternal.h"

namespace ms {

using namespace physics_internal;

namespace {

// Closest-hit ray that skips the vehicle's own body, which a wheel ray may otherwise strike, and
// objects without contact response, which cannot hold a wheel up.
struct WheelRay final : btCollisionWorld::ClosestRayResultCallback {
    WheelRay(const btVector3& from, const btVector3& to, const btCollisionObject& self)
        : ClosestRayResultCallback(from, to), self(self) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == &self || !object->hasContactResponse()) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }

    const btCollisionObject& self;
};

// Sets why only when it returns false. Finite is needed beside the sign tests because NaN compares
// false with everything and would slip through them.
bool ValidDesc(const VehicleDesc& d, std::string& why) {
    if (d.wheels.empty()) {
        why = "it has no wheels";
        return false;
    }
    for (const WheelDesc& w : d.wheels) {
        if (!Finite(w.connection)) {
            why = "a wheel's connection point is not finite";
            return false;
        }
    }
    const float positive[] = {d.wheelRadius, d.suspensionRestLength, d.suspensionStiffness, d.maxSuspensionForce};
    for (float f : positive) {
        if (!Finite(f) || f <= 0.0f) {
            why = "wheel radius, suspension length, stiffness and force must be positive";
            return false;
        }
    }
    const float nonNegative[] = {d.suspensionTravel, d.dampingCompression, d.dampingRelaxation, d.frictionSlip,
                                 d.rollInfluence};
    for (float f : nonNegative) {
        if (!Finite(f) || f < 0.0f) {
            why = "suspension travel, damping, friction and roll influence must not be negative";
            return false;
        }
    }
    return true;
}

}  // namespace

// Null tells Bullet the wheel has no ground, and result is then left untouched. The fraction runs
// from 0 at from to 1 at to.
void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    WheelRay ray(from, to, self_);
    world_.rayTest(from, to, ray);
    if (!ray.hasHit()) return nullptr;
    result.m_hitPointInWorld = ray.m_hitPointWorld;
    result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
    result.m_distFraction = ray.m_closestHitFraction;
    // The vehicle only asks whether something was hit; it treats every ground as fixed.
    return const_cast<btCollisionObject*>(ray.m_collisionObject);
}

// The map owns the vehicle, so the pointer holds only until that entry is erased. An unknown id is
// reported with the calling method's name and gives null.
PhysicsWorld::Vehicle* PhysicsWorld::FindVehicle(VehicleId id, const char* what) const {
    const auto it = vehicles_.find(id.value);
    MS_FAIL_COND_V(it == vehicles_.end(), nullptr, "PhysicsWorld",
                   std::string(what) + ": no vehicle with id " + std::to_string(id.value));
    return it->second.get();
}

VehicleId PhysicsWorld::AddVehicle(BodyId bodyId, const VehicleDesc& desc) {
    Body* body = FindBody(bodyId, "AddVehicle");
    if (!body) return {};
    MS_FAIL_COND_V(body->kinematic, {}, "PhysicsWorld", "AddVehicle: the body is kinematic; a vehicle needs a dynamic one");
    std::string why;
    MS_FAIL_COND_V(!ValidDesc(desc, why), {}, "PhysicsWorld", "AddVehicle: " + why);

    auto v = std::make_unique<Vehicle>();
    v->id = VehicleId{nextVehicleId_++};
    v->body = body;
    v->wheels = desc.wheels;
    // Bullet's vehicle keeps a raw pointer to the ray caster, so the caster is built first and
    // stored alongside it.
    v->raycaster = std::make_unique<WheelRaycaster>(*world_, *body->rigid);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = desc.suspensionStiffness;
    tuning.m_suspensionCompression = desc.dampingCompression;
    tuning.m_suspensionDamping = desc.dampingRelaxation;
    // Bullet takes the travel in centimetres: 0.5 units becomes 50.
    tuning.m_maxSuspensionTravelCm = desc.suspensionTravel * 100.0f;
    tuning.m_frictionSlip = desc.frictionSlip;
    tuning.m_maxSuspensionForce = desc.maxSuspensionForce;
    v->vehicle = std::make_unique<btRaycastVehicle>(tuning, body->rigid.get(), v->raycaster.get());
    v->vehicle->setCoordinateSystem(0, 1, 2);
    // Down the body's -Y; the axle along -X makes a positive steer angle turn toward +X.
    const btVector3 down(0, -1, 0), axle(-1, 0, 0);
    for (const WheelDesc& w : desc.wheels) {
        // The last argument is Bullet's front-wheel flag, used here to mark steered wheels;
        // ReadVehicle reads it back. Roll influence is not part of the tuning, so it is set on the
        // returned wheel.
        btWheelInfo& info = v->vehicle->addWheel(ToBt(w.connection), down, axle, desc.suspensionRestLength,
                                                 desc.wheelRadius, tuning, w.steered);
        info.m_rollInfluence = desc.rollInfluence;
    }
    // A parked vehicle must still notice the controls: a sleeping body ignores the wheels.
    ++body->vehicles;
    body->rigid->forceActivationState(DISABLE_DEACTIVATION);
    const VehicleId id = v->id;
    vehicles_.emplace(id.value, std::move(v));
    return id;
}

void PhysicsWorld::RemoveVehicle(VehicleId id) {
    Vehicle* v = FindVehicle(id, "RemoveVehicle");
    if (!v) return;
    // Only the last vehicle to go lets the body sleep again; dropping from 2 to 1 changes nothing.
    // The state is forced because activate alone does not replace DISABLE_DEACTIVATION.
    if (--v->body->vehicles == 0 && !v->body->kinematic) {
        v->body->rigid->forceActivationState(ACTIVE_TAG);
        v->body->rigid->activate(true);
    }
    vehicles_.erase(id.value);
}

// Drops all vehicles on one body in a single pass, so the count is zeroed instead of stepped down.
// Continuing from the iterator erase returns keeps the loop valid.
void PhysicsWorld::RemoveVehiclesOf(Body& body) {
    body.vehicles = 0;
    for (auto it = vehicles_.begin(); it != vehicles_.end();) {
        if (it->second->body == &body) {
            it = vehicles_.erase(it);
        } else {
            ++it;
        }
    }
}

bool PhysicsWorld::HasVehicle(VehicleId id) const { return vehicles_.count(id.value) != 0; }

void PhysicsWorld::SetVehicleControls(VehicleId id, const VehicleControls& c) {
    Vehicle* v = FindVehicle(id, "SetVehicleControls");
    if (!v) return;
    // Checked before the loop, so a bad value leaves the previous controls in place on all wheels.
    MS_FAIL_COND(!Finite(c.engineForce) || !Finite(c.brake) || !Finite(c.steer) || c.brake < 0.0f, "PhysicsWorld",
                 "SetVehicleControls: engine force and steer must be finite and brake not negative");
    for (int i = 0; i < v->vehicle->getNumWheels(); ++i) {
        const WheelDesc& w = v->wheels[static_cast<std::size_t>(i)];
        v->vehicle->applyEngineForce(w.driven ? c.engineForce : 0.0f, i);
        v->vehicle->setBrake(c.brake, i);
        v->vehicle->setSteeringValue(w.steered ? c.steer : 0.0f, i);
    }
    // Whatever reset its state since (a rebuild, a teleport), a body carrying wheels never sleeps.
    if (v->body->rigid->getActivationState() != DISABLE_DEACTIVATION) {
        v->body->rigid->forceActivationState(DISABLE_DEACTIVATION);
        v->body->rigid->activate(true);
    }
}

VehicleState PhysicsWorld::ReadVehicle(VehicleId id) const {
    const Vehicle* v = FindVehicle(id, "ReadVehicle");
    if (!v) return {};
    VehicleState s;
    // The vehicle's own speed figure lags a step and is in km/h; the body's velocity is current.
    const btTransform& t = v->body->rigid->getWorldTransform();
    // Column 2 of the basis is the body's +Z in world space. With that axis at (0, 0, 1), a
    // velocity of (3, 0, 4) reads 4; driving backward reads negative.
    s.forwardSpeed = v->body->rigid->getLinearVelocity().dot(t.getBasis().getColumn(2));
    for (int i = 0; i < v->vehicle->getNumWheels(); ++i) {
        const btWheelInfo& w = v->vehicle->getWheelInfo(i);
        if (w.m_raycastInfo.m_isInContact) ++s.wheelsOnGround;
        // SetVehicleControls gives all steered wheels one angle, so keeping the last is enough;
        // with none, steer stays 0.
        if (w.m_bIsFrontWheel) s.steer = w.m_steering;
    }
    return s;
}

Pose PhysicsWorld::WheelPose(VehicleId id, int index) const {
    const Vehicle* v = FindVehicle(id, "WheelPose");
    if (!v) return {};
    MS_FAIL_COND_V(index < 0 || index >= v->vehicle->getNumWheels(), {}, "PhysicsWorld",
                   "WheelPose: no wheel " + std::to_string(index));
    // Recomputes the wheel from the body's current transform; false tells Bullet not to use the
    // interpolated one.
    v->vehicle->updateWheelTransform(index, false);
    return FromBt(v->vehicle->getWheelInfo(index).m_worldTransform);
}

}  // namespace ms
