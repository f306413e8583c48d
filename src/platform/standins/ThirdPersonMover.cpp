/*
 * Walks and turns a character from the input axes as seen by the main camera. Update first
 * refreshes the cached camera, since DesiredMove reads camera_ without looking for one itself. The
 * resulting move then drives the turn, the walk and, last, the animator values, which therefore
 * describe the state after this frame's motion.
 */
#include "platform/standins/ThirdPersonMover.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/animationcomp/Animator.h"
#include "platform/physicscomp/CharacterController.h"
#include "platform/services/Platform.h"

namespace ms {
namespace {

// DesiredMove reads a zero-length result as a direction with no level part.
Vec3 Flat(Vec3 v) {
    v.y = 0;
    return v.Normalized();
}

// Signed turn from `from` to `to` about Y, degrees in (-180, 180]; positive turns toward +X.
float SignedYaw(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

}  // namespace

void ThirdPersonMover::Bind(TypeBuilder<ThirdPersonMover>& t) {
    t.Field("moveSpeed", &ThirdPersonMover::moveSpeed)
     .Field("turnSpeed", &ThirdPersonMover::turnSpeed)
     .Field("gravity", &ThirdPersonMover::gravity)
     .State("forwardAmount", &ThirdPersonMover::forwardAmount)
     .State("turnAmount", &ThirdPersonMover::turnAmount)
     .State("onGround", &ThirdPersonMover::onGround);
}

void ThirdPersonMover::OnEnable() { fallSpeed_ = 0.0f; }

// The cached camera is kept while it is active and still tagged; otherwise the scene's objects are
// searched and the first match is taken. Clearing camera_ before the search makes DesiredMove fall
// back to world axes when none is found.
const Transform* ThirdPersonMover::MainCamera() {
    const Transform* cam = camera_.Get();
    if (cam && cam->gameObject().activeInHierarchy() && cam->gameObject().CompareTag("MainCamera")) return cam;
    camera_ = nullptr;
    const Scene* scene = gameObject().scene();
    if (!scene) return nullptr;
    for (const auto& o : scene->Objects()) {
        if (o->activeInHierarchy() && !o->IsPendingRemoval() && o->CompareTag("MainCamera")) {
            camera_ = &o->transform();
            return &o->transform();
        }
    }
    return nullptr;
}

Vec3 ThirdPersonMover::DesiredMove(float horizontal, float vertical) const {
    Vec3 forward = Vec3::Forward(), right = Vec3::Right();
    if (const Transform* cam = camera_.Get()) {
        const Vec3 f = Flat(cam->forward());
        // A camera looking straight down has no flat forward; its up points where it faces.
        forward = f.SqrLength() > 0 ? f : Flat(cam->up());
        right = Cross(Vec3::Up(), forward);
    }
    Vec3 move = right * horizontal + forward * vertical;
    // Only longer moves are cut, so a diagonal of 1 and 1 is no faster than straight ahead while a
    // half-pushed stick still walks slowly.
    if (move.SqrLength() > 1.0f) move = move.Normalized();
    return move;
}

void ThirdPersonMover::Update() {
    const float dt = Time::deltaTime();
    if (!(dt > 0)) return;
    MainCamera();
    const Vec3 move = DesiredMove(Input::GetAxis("Horizontal"), Input::GetAxis("Vertical"));
    Transform& t = transform();

    const float amount = move.Length();
    turnAmount = 0.0f;
    forwardAmount = 0.0f;
    if (amount > 1e-3f) {
        const float yaw = t.eulerAngles().y;
        const float wanted = std::atan2(move.x, move.z) * kRad2Deg;
        const float diff = SignedYaw(yaw, wanted);
        const float turn = turnSpeed * Platform::TurnSensitivity() * dt;
        const float step = std::clamp(diff, -turn, turn);
        t.SetRotation(Quat::AngleAxis(step, Vec3::Up()) * t.rotation());
        // The turn value uses the angle before this frame's step, the forward value what is left
        // after it. With the move 90 degrees to the right and a step of 6, Turn is 0.5 and Forward
        // is cos 84, about 0.1.
        turnAmount = std::clamp(diff / 180.0f, -1.0f, 1.0f);
        forwardAmount = std::clamp(amount * std::cos((diff - step) * kDeg2Rad), 0.0f, 1.0f);
    }

    // The walk follows the asked move and not the facing, so the character sets off at full speed
    // while the body is still turning.
    const Vec3 walk = move * moveSpeed;
    CharacterController* cc = GetComponent<CharacterController>();
    if (cc && cc->IsActiveAndEnabled()) {
        // On the ground a small pull keeps the capsule on slopes and steps down.
        fallSpeed_ = cc->isGrounded ? -gravity * dt : fallSpeed_ - gravity * dt;
        // Multiplying by dt turns the speeds into this frame's displacement. The fall speed was
        // chosen from the grounded state before this move; onGround takes the state after it.
        cc->Move(Vec3{walk.x, fallSpeed_, walk.z} * dt);
        onGround = cc->isGrounded;
        if (onGround && fallSpeed_ < 0) fallSpeed_ = 0;
    } else {
        t.SetPosition(t.position() + walk * dt);
        onGround = true;
        fallSpeed_ = 0;
    }

    if (Animator* animator = GetComponent<Animator>()) {
        animator->SetFloat("Forward", forwardAmount);
        animator->SetFloat("Turn", turnAmount);
        animator->SetBool("OnGround", onGround);
    }
}

}  // namespace ms
