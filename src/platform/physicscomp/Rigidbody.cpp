/*
 * Couples a component's fields and Transform to a body in the scene's PhysicsWorld. OnEnable makes
 * the body; Push carries edits and moves in before the step, and Pull brings pose and velocities
 * back after it. Both rely on comparison: applied_, lastPose_, lastStamp_ and the last velocities
 * hold what was exchanged last, so Push sends only differences. Code that hands such a value to
 * the world directly must update the matching copy too, or the next Push takes it for an edit.
 * Without a body, forces do nothing and the other setters act on the fields or the Transform.
 */
#include "platform/physicscomp/Rigidbody.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Bind.h"
#include "platform/core/Diagnostic.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physicscomp/Collider.h"
#include "platform/physicscomp/PhysicsScene.h"
#include "platform/physicscomp/PhysicsSystem.h"

namespace ms {
namespace {

// Drag slows a body by roughly e^-drag per second; the world's damping keeps (1 - d) per second.
float Damping(float drag) {
    if (!std::isfinite(drag) || drag <= 0.0f) return 0.0f;
    // With drag 1, e^-1 is about 0.37, so the damping is 0.63 and about 0.37 of the speed is left
    // after a second.
    return std::clamp(1.0f - std::exp(-drag), 0.0f, 1.0f);
}

// Lower-cases only `s`, so `prefix` must be given in lower case. "ContinuousDynamic" matches
// "continuous"; a text shorter than the prefix does not match.
bool StartsWith(const std::string& s, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

void Rigidbody::Bind(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("freezePositionX", &Rigidbody::freezePositionX)
        .Field("freezePositionY", &Rigidbody::freezePositionY)
        .Field("freezePositionZ", &Rigidbody::freezePositionZ)
        .Field("freezeRotationX", &Rigidbody::freezeRotationX)
        .Field("freezeRotationY", &Rigidbody::freezeRotationY)
        .Field("freezeRotationZ", &Rigidbody::freezeRotationZ)
        .Field("collisionDetection", &Rigidbody::collisionDetection)
        .State("velocity", &Rigidbody::velocity)
        .State("angularVelocity", &Rigidbody::angularVelocity)
        .Method("SetIsKinematic", &Rigidbody::SetIsKinematic);
}

// Null unless there is both a scene and a body, so callers test this one pointer before using
// body_.
PhysicsWorld* Rigidbody::World() const { return scene_ && body_.IsValid() ? &scene_->World() : nullptr; }

float Rigidbody::BodyMass() {
    if (std::isfinite(mass) && mass > 0.0f) return mass;
    Diagnose(DebugName(), "mass must be positive (got " + std::to_string(mass) + "); using 1");
    return 1.0f;
}

// Reads the applied copy, not the field, so callers must store the new mode in applied_ first. An
// empty mode means discrete without a message.
bool Rigidbody::Continuous() {
    const std::string& mode = applied_.collisionDetection;
    if (StartsWith(mode, "continuous")) return true;
    if (!mode.empty() && !StartsWith(mode, "discrete")) {
        Diagnose(DebugName(), "collisionDetection '" + mode + "' is neither discrete nor continuous; using discrete");
    }
    return false;
}

void Rigidbody::OnEnable() {
    PhysicsSystem* system = PhysicsSystem::Current();
    PhysicsScene* scene = system ? system->SceneFor(gameObject().scene()) : nullptr;
    if (!scene) return;
    scene->Join(*this);

    const Transform& t = transform();
    // Records the settings the body is about to be made with, so the first Push does not send them
    // again.
    applied_.mass = mass;
    applied_.useGravity = useGravity;
    applied_.kinematic = isKinematic;
    applied_.collisionDetection = collisionDetection;
    applied_.continuous = Continuous();
    const bool freeze[6] = {freezePositionX, freezePositionY, freezePositionZ,
                            freezeRotationX, freezeRotationY, freezeRotationZ};
    std::copy(std::begin(freeze), std::end(freeze), std::begin(applied_.freeze));

    BodyDesc d;
    d.mass = BodyMass();
    d.kinematic = isKinematic;
    d.useGravity = useGravity;
    d.continuous = applied_.continuous;
    d.position = t.position();
    d.rotation = t.rotation();
    d.linearDamping = Damping(drag);
    d.angularDamping = Damping(angularDrag);
    d.freezePosition = {freezePositionX, freezePositionY, freezePositionZ};
    d.freezeRotation = {freezeRotationX, freezeRotationY, freezeRotationZ};
    PhysicsWorld& world = scene->World();
    body_ = world.AddBody(d);
    // lastStamp_ is not set here: if the first Push sees a different stamp, it compares poses and
    // finds this one.
    lastPose_ = {d.position, d.rotation};
    MS_FAIL_COND(!body_.IsValid(), DebugName(), "the body could not be made; the object does not move");
    // Velocities given before the body existed (say in Awake) start it moving.
    world.SetVelocity(body_, velocity);
    world.SetAngularVelocity(body_, angularVelocity);
    lastVelocity_ = velocity;
    lastAngular_ = angularVelocity;
    // Colliders that joined first were static; they ride this body now.
    ReattachColliders();
}

void Rigidbody::OnDisable() {
    PhysicsScene* scene = scene_;
    if (!scene) return;
    if (body_.IsValid()) scene->World().RemoveBody(body_);
    // Cleared first, so HasBody() is false while the colliders reattach.
    body_ = {};
    // The colliders ride the next body up, or stay behind as static geometry.
    ReattachColliders();
    // Comes after ReattachColliders, which still reads scene_.
    scene->Leave(*this);
    // A later enable starts from rest unless code sets velocities in between.
    velocity = {};
    angularVelocity = {};
    hasMovePosition_ = hasMoveRotation_ = false;
}

// Needs scene_ to be set: the list is the scene's shared scratch vector, emptied before and after
// use.
void Rigidbody::ReattachColliders() {
    std::vector<Component*>& found = scene_->Scratch();
    found.clear();
    gameObject().GetComponentsInChildren(Collider::StaticType(), true, found);
    // Reattaching touches only the world, never the hierarchy, so the list stays valid.
    for (Component* c : found) static_cast<Collider*>(c)->Reattach();
    found.clear();
}

// Drops the handles without calling into the world. From then on World() is null and the methods
// take their paths for no body.
void Rigidbody::Forget() {
    body_ = {};
    scene_ = nullptr;
}

// A setting is sent only if it differs from its applied copy. The copy holds the raw field, not
// the corrected value, so changing mass to -2 is reported once and not again at every step.
void Rigidbody::ApplySettings(PhysicsWorld& world) {
    if (isKinematic != applied_.kinematic) {
        applied_.kinematic = isKinematic;
        world.SetKinematic(body_, isKinematic);
    }
    if (mass != applied_.mass) {
        applied_.mass = mass;
        world.SetMass(body_, BodyMass());
    }
    if (useGravity != applied_.useGravity) {
        applied_.useGravity = useGravity;
        world.SetUseGravity(body_, useGravity);
    }
    if (collisionDetection != applied_.collisionDetection) {
        applied_.collisionDetection = collisionDetection;
        const bool continuous = Continuous();
        // Two texts can mean the same mode: going from "continuous" to "ContinuousDynamic" updates
        // the copy but sends nothing.
        if (continuous != applied_.continuous) {
            applied_.continuous = continuous;
            world.SetContinuous(body_, continuous);
        }
    }
    const bool freeze[6] = {freezePositionX, freezePositionY, freezePositionZ,
                            freezeRotationX, freezeRotationY, freezeRotationZ};
    if (!std::equal(std::begin(freeze), std::end(freeze), std::begin(applied_.freeze))) {
        std::copy(std::begin(freeze), std::end(freeze), std::begin(applied_.freeze));
        world.SetFreeze(body_, {freeze[0], freeze[1], freeze[2]}, {freeze[3], freeze[4], freeze[5]});
    }
}

void Rigidbody::Push(PhysicsWorld& world) {
    if (!body_.IsValid()) return;
    // Goes first, because the choice between sweep and jump below depends on applied_.kinematic.
    ApplySettings(world);
    // An edit shows as a difference from the value that Pull or a setter stored last.
    if (velocity != lastVelocity_) {
        lastVelocity_ = velocity;
        world.SetVelocity(body_, velocity);
    }
    if (angularVelocity != lastAngular_) {
        lastAngular_ = angularVelocity;
        world.SetAngularVelocity(body_, angularVelocity);
    }
    const Transform& t = transform();
    const bool moved = hasMovePosition_ || hasMoveRotation_;
    if (!moved && t.ChainStamp() == lastStamp_) return;
    Pose now{t.position(), t.rotation()};
    if (moved) {
        // Only the requested half is replaced: MovePosition alone keeps the Transform's rotation,
        // and MoveRotation alone its position.
        if (hasMovePosition_) now.position = movePosition_;
        if (hasMoveRotation_) now.rotation = moveRotation_;
        hasMovePosition_ = hasMoveRotation_ = false;
        movedThisStep_ = true;
    } else if (now.position == lastPose_.position && now.rotation == lastPose_.rotation) {
        // The stamp changed but the pose did not; storing the new stamp lets the next step return
        // early.
        lastStamp_ = t.ChainStamp();
        return;
    }
    // Kinematic bodies sweep to the new pose and push what is in the way; dynamic ones jump.
    if (applied_.kinematic) {
        world.MoveKinematicBody(body_, now);
    } else {
        world.SetBodyPose(body_, now);
    }
    lastPose_ = now;
    lastStamp_ = t.ChainStamp();
}

void Rigidbody::Pull(PhysicsWorld& world) {
    if (!body_.IsValid()) return;
    const PhysicsWorld::BodyState state = world.ReadBody(body_);
    // A body frozen on every axis moves only where code puts it, so its Transform already holds its
    // pose; writing the body's back would undo a parent's move made earlier in this pass, and a
    // volume riding a moving object would fall further behind it every step.
    const bool frozen = std::all_of(std::begin(applied_.freeze), std::end(applied_.freeze), [](bool f) { return f; });
    // A kinematic body follows its Transform, so it is written back only after MovePosition or
    // MoveRotation, which leave the Transform alone while there is a body.
    if ((!applied_.kinematic && !frozen) || movedThisStep_) {
        Transform& t = transform();
        t.SetPositionAndRotation(state.pose.position, state.pose.rotation);
        // Read back: that is what the next step compares against to notice moves by code.
        lastPose_ = {t.position(), t.rotation()};
        lastStamp_ = t.ChainStamp();
    }
    movedThisStep_ = false;
    // Field and copy are set together, so the next Push sees a difference only if code writes the
    // field in between.
    velocity = lastVelocity_ = state.velocity;
    angularVelocity = lastAngular_ = state.angularVelocity;
}

// Updates applied_ as well, so ApplySettings does not send the change again. Turning kinematic
// zeroes the velocity fields and their copies together, so Push sees no edit. Without a body only
// the field changes, and OnEnable reads it.
void Rigidbody::SetIsKinematic(bool kinematic) {
    isKinematic = kinematic;
    if (PhysicsWorld* w = World()) {
        applied_.kinematic = kinematic;
        w->SetKinematic(body_, kinematic);
        if (kinematic) velocity = lastVelocity_ = angularVelocity = lastAngular_ = Vec3{};
    }
}

// Asks the world for its present value; the `velocity` field holds what the last Pull, setter or
// edit left there.
Vec3 Rigidbody::GetVelocity() const {
    const PhysicsWorld* w = World();
    return w ? w->Velocity(body_) : velocity;
}

// Without a body the value waits in the field, and OnEnable gives it to the body it makes.
void Rigidbody::SetVelocity(const Vec3& v) {
    velocity = lastVelocity_ = v;
    if (PhysicsWorld* w = World()) w->SetVelocity(body_, v);
}

void Rigidbody::SetAngularVelocity(const Vec3& v) {
    angularVelocity = lastAngular_ = v;
    if (PhysicsWorld* w = World()) w->SetAngularVelocity(body_, v);
}

Vec3 Rigidbody::position() const {
    const PhysicsWorld* w = World();
    return w ? w->BodyPose(body_).position : transform().position();
}

Quat Rigidbody::rotation() const {
    const PhysicsWorld* w = World();
    return w ? w->BodyPose(body_).rotation : transform().rotation();
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (PhysicsWorld* w = World()) w->AddForce(body_, force, mode);
}

void Rigidbody::AddRelativeForce(const Vec3& force, ForceMode mode) {
    // Turns the force from the body's own axes into world axes: with the body turned 90 degrees
    // about y, a force along its x axis acts along the world's z axis.
    if (PhysicsWorld* w = World()) w->AddForce(body_, rotation() * force, mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& point, ForceMode mode) {
    if (PhysicsWorld* w = World()) w->AddForceAtPosition(body_, force, point, mode);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (PhysicsWorld* w = World()) w->AddTorque(body_, torque, mode);
}

void Rigidbody::AddRelativeTorque(const Vec3& torque, ForceMode mode) {
    if (PhysicsWorld* w = World()) w->AddTorque(body_, rotation() * torque, mode);
}

// The request waits for the next Push, and a second call before then replaces the first. Without a
// body the Transform moves at once.
void Rigidbody::MovePosition(const Vec3& p) {
    if (!World()) {
        transform().SetPosition(p);
        return;
    }
    hasMovePosition_ = true;
    movePosition_ = p;
}

void Rigidbody::MoveRotation(const Quat& r) {
    if (!World()) {
        transform().SetRotation(r);
        return;
    }
    hasMoveRotation_ = true;
    // Push hands this rotation on as it is, so it is brought to unit length here.
    moveRotation_ = r.Normalized();
}

}  // namespace ms
