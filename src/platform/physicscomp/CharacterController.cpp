/*
 * Walks a capsule through the physics world by way of a mover that exists only between joining and
 * leaving. The transform and the mover each hold a position, and placed_ remembers the last one
 * they agreed on, so a differing transform means someone else moved the object. Settings work the
 * same way: a fresh snapshot is compared with applied_ and only differences are pushed. Both
 * checks run in Sync and again at the start of Move.
 */
#include "platform/physicscomp/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/physicscomp/PhysicsScene.h"
#include "platform/physicscomp/Rigidbody.h"

namespace ms {

void CharacterController::Bind(TypeBuilder<CharacterController>& t) {
    t.Field("radius", &CharacterController::radius)
        .Field("height", &CharacterController::height)
        .Field("stepOffset", &CharacterController::stepOffset)
        .Field("slopeLimit", &CharacterController::slopeLimit)
        .Field("skinWidth", &CharacterController::skinWidth)
        .State("isGrounded", &CharacterController::isGrounded)
        .State("velocity", &CharacterController::velocity)
        .State("collisionFlags", &CharacterController::collisionFlags);
}

std::optional<ShapeDesc> CharacterController::MakeShape(const Vec3& scale) const {
    return CapsuleShape{Vec3{}, radius * std::max(scale.x, scale.z), height * scale.y};
}

Collider::ShapeKey CharacterController::Key() const { return {{radius, height, 0.0f, 0.0f}}; }

CharacterController::Settings CharacterController::Current() {
    const Vec3 lossy = transform().lossyScale();
    Settings s;
    s.shape = Key();
    // The capsule needs positive sizes, so mirroring is dropped here, but the centre below keeps
    // the sign: x scale -2 with centre x 0.5 gives size factor 2 and offset -1.
    s.scale = {std::fabs(lossy.x), std::fabs(lossy.y), std::fabs(lossy.z)};
    s.center = Scale(center, lossy);
    s.stepOffset = stepOffset;
    s.slopeLimit = slopeLimit;
    s.skinWidth = skinWidth;
    s.layers = LayerBits();
    s.layer = Layer();
    return s;
}

void CharacterController::JoinWorld(PhysicsScene& scene) {
    applied_ = Current();
    const auto capsule = std::get<CapsuleShape>(*MakeShape(applied_.scale));
    CharacterMoverDesc d;
    d.position = transform().position();
    d.radius = capsule.radius;
    d.height = capsule.height;
    d.center = applied_.center;
    d.stepOffset = stepOffset;
    d.slopeLimit = slopeLimit;
    d.skinWidth = skinWidth;
    d.layers = applied_.layers;
    d.layer = applied_.layer;
    mover_ = std::make_unique<CharacterMover>(scene.World(), d);
    id_ = mover_->Collider();
    scene.Link(id_, *this, gameObject(), false);
    placed_ = d.position;
    fallSpeed_ = 0.0f;
}

void CharacterController::LeaveWorld(PhysicsScene& scene) {
    if (id_.IsValid()) scene.Unlink(id_);
    mover_.reset();
    id_ = {};
    isGrounded = false;
    velocity = {};
    collisionFlags = 0;
}

// Unlike LeaveWorld, this drops the mover without unlinking from a scene, and leaves the reported
// state as it was.
void CharacterController::Forget() {
    mover_.reset();
    id_ = {};
}

void CharacterController::Apply(const Settings& s) {
    if (!(s.shape == applied_.shape) || s.scale != applied_.scale || s.center != applied_.center) {
        const auto capsule = std::get<CapsuleShape>(*MakeShape(s.scale));
        mover_->SetShape(capsule.radius, capsule.height, s.center);  // keeps the old shape when invalid
    }
    if (s.stepOffset != applied_.stepOffset) mover_->SetStepOffset(s.stepOffset);
    if (s.slopeLimit != applied_.slopeLimit) mover_->SetSlopeLimit(s.slopeLimit);
    if (s.skinWidth != applied_.skinWidth) mover_->SetSkinWidth(s.skinWidth);
    if (s.layers != applied_.layers && Joined()) Joined()->World().SetColliderLayers(id_, s.layers);
    if (s.layer != applied_.layer && Joined()) Joined()->World().SetColliderLayer(id_, s.layer);
    // Recorded even if the mover refused the shape, so a bad value is tried once and not again on
    // every Sync until a shape setting changes.
    applied_ = s;
}

void CharacterController::FollowTeleport() {
    const Vec3 now = transform().position();
    // This comparison is exact, so placed_ must hold what the transform itself returns.
    if (now == placed_) return;
    mover_->SetPosition(now);
    placed_ = now;
    isGrounded = false;
}

void CharacterController::Sync(PhysicsScene&) {
    if (!mover_) return;
    FollowTeleport();
    const Settings s = Current();
    if (!(s == applied_)) Apply(s);
}

CollisionFlags CharacterController::Move(const Vec3& motion) {
    if (!mover_ || !IsActiveAndEnabled()) return CollisionFlags::None;
    // Scripts may have changed the transform or settings since the last Sync, so catch up before
    // sweeping from an outdated place.
    FollowTeleport();
    const Settings s = Current();
    if (!(s == applied_)) Apply(s);

    // Colliders on the walked object's own body (a hit sphere around it) do not block it.
    const Rigidbody* ownBody = GetComponent<Rigidbody>();
    mover_->SetIgnoredBody(ownBody ? ownBody->WorldBody() : BodyId{});
    const Vec3 before = mover_->Position();
    const CollisionFlags flags = mover_->Move(motion);
    const Vec3 after = mover_->Position();
    Transform& t = transform();
    t.SetPosition(after);
    // Read back instead of copying `after`: a round trip through parent transforms can alter the
    // last digits, which the next FollowTeleport would take for a teleport and clear isGrounded.
    placed_ = t.position();
    const float dt = Engine::HasCurrent() ? Time::deltaTime() : 0.0f;
    // Measured from the distance really covered, so a blocked walk reports less than was asked; a
    // zero time step gives zero.
    velocity = dt > 0.0f ? (after - before) / dt : Vec3{};
    isGrounded = mover_->IsGrounded();
    collisionFlags = static_cast<int>(flags);
    return flags;
}

bool CharacterController::SimpleMove(const Vec3& speed) {
    if (!mover_ || !IsActiveAndEnabled()) return false;
    const float dt = Engine::HasCurrent() ? Time::deltaTime() : 0.0f;
    // Falling speed builds up in the air; on the ground a little pull keeps the capsule down.
    if (isGrounded) fallSpeed_ = 0.0f;
    // With gravity -9.81 and dt 0.02, a grounded call always ends at -0.196, while airborne calls
    // go on to -0.392, -0.589 and so on.
    fallSpeed_ += Joined()->World().Gravity().y * dt;
    // The vertical part of `speed` is ignored; only the accumulated fall speed moves the capsule
    // up or down.
    Move({speed.x * dt, fallSpeed_ * dt, speed.z * dt});
    return isGrounded;
}

}  // namespace ms
