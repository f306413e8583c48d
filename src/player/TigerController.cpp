/*
 * Moves the tiger by the stick and runs its guns, missiles, paws and leap. Update does the
 * movement each frame and obeys two flags: `isPunching` halts it, while `isJumping` adds a forward
 * push and holds off the drop to the ground. Presses and later steps set these flags, and methods
 * called by name through Invoke clear them. Both guns are sequences that start themselves again
 * until a release, and the missiles are held back by `fire`.
 */
#include "player/TigerController.h"

#include "level/SceneLookups.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/animationcomp/Animator.h"
#include "platform/physicscomp/CharacterController.h"
#include "platform/services/Platform.h"

namespace ms {
namespace {

constexpr float kTurnRate = 40.0f;       // degrees per second at full deflection
constexpr float kSteeringSpeed = 3.0f;   // running forward while steering hard
constexpr float kForwardSpeed = 25.0f;
constexpr float kBackwardSpeed = 7.0f;
constexpr float kLeapSpeed = 50.0f;
constexpr float kAirDrop = 5.0f;         // units per frame, not per second
constexpr float kGunInterval = 0.3f;
constexpr float kFlashLifetime = 1.0f;
constexpr float kMissileReload = 3.0f;
constexpr float kPunchAfterImpact = 0.5f;
// Together with kLeapSpeed this carries a leap 100 units when no punch interrupts it: 50 units per
// second for 2 seconds.
constexpr float kLeapTime = 2.0f;

}  // namespace

void TigerController::Bind(TypeBuilder<TigerController>& t) {
    t.State("controller", &TigerController::controller)
     .State("anim", &TigerController::anim)
     .Field("speed", &TigerController::speed)
     .Field("gravity", &TigerController::gravity)
     .State("moveDirection", &TigerController::moveDirection)
     .Field("player_Bullet", &TigerController::player_Bullet)
     .Field("leftPawEffect", &TigerController::leftPawEffect)
     .Field("rightPawEffect", &TigerController::rightPawEffect)
     .Field("player_Bullet1", &TigerController::player_Bullet1)
     .Field("bulletEffect", &TigerController::bulletEffect)
     .Field("leftPawCollider", &TigerController::leftPawCollider)
     .Field("rightPawCollider", &TigerController::rightPawCollider)
     .Field("headAttack", &TigerController::headAttack)
     .Field("bullets_spawnPoints", &TigerController::bullets_spawnPoints)
     .State("myAudio", &TigerController::myAudio)
     .Field("jumpAud", &TigerController::jumpAud)
     .Field("footAudio", &TigerController::footAudio)
     .State("isPunching", &TigerController::isPunching)
     .State("isJumping", &TigerController::isJumping)
     .State("fire", &TigerController::fire)
     .Field("missile", &TigerController::missile)
     .Method("FireBullet", &TigerController::FireBullet)
     .Method("FireBullet1", &TigerController::FireBullet1)
     .Method("Firing", &TigerController::Firing)
     .Method("Firing1", &TigerController::Firing1)
     .Method("FireMissile", &TigerController::FireMissile)
     .Method("Fire", &TigerController::Fire)
     .Method("RightPunch", &TigerController::RightPunch)
     .Method("LeftPunch", &TigerController::LeftPunch)
     .Method("RightPaw", &TigerController::RightPaw)
     .Method("LeftPaw", &TigerController::LeftPaw)
     .Method("StopEffect", &TigerController::StopEffect)
     .Method("Attack", &TigerController::Attack)
     .Method("AttackForward", &TigerController::AttackForward)
     .Method("StopMoving", &TigerController::StopMoving)
     .Method("FR", &TigerController::FR)
     .Method("FL", &TigerController::FL)
     .Method("BR", &TigerController::BR)
     .Method("BL", &TigerController::BL);
}

void TigerController::Start() {
    controller = GetComponent<CharacterController>();
    anim = GetComponent<Animator>();
    myAudio = GetComponent<AudioSource>();
}

void TigerController::Update() {
    // A punch stops all movement here, leap and drop included, and leaves the animator's Walk and
    // Turn at their last values.
    if (isPunching) return;
    const float dt = Time::deltaTime();
    Transform& self = transform();
    // The leap writes the position directly instead of going through the mover; the stick's own
    // movement is added below.
    if (isJumping) self.SetPosition(self.position() + self.forward() * (kLeapSpeed * dt));

    const float h = Input::GetAxis("Horizontal");
    const float v = Input::GetAxis("Vertical");
    // With a sensitivity of 1, full deflection turns 0.8 degrees in a frame of 0.02 seconds.
    self.Rotate(Vec3::Up(), h * kTurnRate * Platform::TurnSensitivity() * dt, Space::Self);

    // Needs forward drive, so reversing never counts. At h = 0.5 and v = 0.7 the speed is 3,
    // giving 2.1 units per second; at h = 0.3 a stored speed of 25 stays, giving 17.5.
    const bool steeringHard = (h > 0.4f && v > 0.6f) || (h < -0.4f && v > 0.6f);
    const float chosen = steeringHard ? kSteeringSpeed : speed;
    moveDirection = self.TransformDirection(Vec3{0.0f, 0.0f, v * chosen});
    // moveDirection has just been rebuilt from the stick, so this pull does not build up from
    // frame to frame.
    moveDirection.y -= gravity * dt;
    CharacterController& mover = Need(controller.Get(), "CharacterController on '" + gameObject().name() + "'");
    mover.Move(moveDirection * dt);

    // Read on the next frame: a change of stick direction shows one frame late.
    speed = v > 0 ? kForwardSpeed : kBackwardSpeed;

    anim->SetFloat("Walk", v);
    anim->SetFloat("Turn", h);

    // Reads the grounded state after the Move above, so the order matters. A leaping tiger is
    // spared the drop.
    if (!mover.isGrounded && !isJumping) mover.Move(Vec3{0.0f, -kAirDrop, 0.0f});
}

// ---- Guns and missiles ----

void TigerController::FireBullet(bool val) {
    if (val) {
        StartSequence(Firing(), "Firing");
    } else {
        // Stops the chains of both guns, not just this one's, and FireBullet1 does the same on its
        // release.
        StopAllSequences();
    }
}

void TigerController::FireBullet1(bool val) {
    if (val) {
        StartSequence(Firing1(), "Firing1");
    } else {
        StopAllSequences();
    }
}

// Spawns at muzzles 0 and 1. A lifetime of 0 means no timed removal is set here, which is how
// rounds and missiles are spawned.
void TigerController::SpawnPair(const GameObject& kind, float lifetime) const {
    for (int i = 0; i < 2; ++i) {
        const Transform& muzzle = *At(bullets_spawnPoints, i, "bullets_spawnPoints");
        GameObject* copy = Instantiate(kind, muzzle.position(), muzzle.rotation());
        if (lifetime > 0) Destroy(copy, lifetime);
    }
}

Sequence TigerController::Firing() {
    SpawnPair(*player_Bullet, 0.0f);
    SpawnPair(*bulletEffect, kFlashLifetime);
    co_await Wait(kGunInterval);
    // A fresh chain per pair; a release stops whichever chain is waiting.
    StartSequence(Firing(), "Firing");
}

Sequence TigerController::Firing1() {
    SpawnPair(*player_Bullet1, 0.0f);
    co_await Wait(kGunInterval);
    StartSequence(Firing1(), "Firing1");
}

void TigerController::FireMissile() {
    if (!fire) return;
    // Closed before the spawn and opened by Fire 3 seconds later, so presses in between are
    // dropped, not queued.
    fire = false;
    SpawnPair(*missile, 0.0f);
    Invoke("Fire", kMissileReload);
}

void TigerController::Fire() { fire = true; }

// ---- Melee ----

void TigerController::RightPunch() {
    // Freezes Update from the press on. Only StopEffect clears it, and RightPaw or LeftPaw
    // schedules that half a second ahead.
    isPunching = true;
    rightPawCollider->SetActive(true);
    anim->SetTrigger("Right");
}

void TigerController::LeftPunch() {
    isPunching = true;
    leftPawCollider->SetActive(true);
    anim->SetTrigger("Left");
}

void TigerController::RightPaw() {
    rightPawEffect->SetActive(true);
    Invoke("StopEffect", kPunchAfterImpact);
}

void TigerController::LeftPaw() {
    leftPawEffect->SetActive(true);
    Invoke("StopEffect", kPunchAfterImpact);
}

void TigerController::StopEffect() {
    // Ends both punches at once, whichever paw is still before its impact.
    isPunching = false;
    rightPawCollider->SetActive(false);
    leftPawCollider->SetActive(false);
    rightPawEffect->SetActive(false);
    leftPawEffect->SetActive(false);
}

void TigerController::Attack() {
    anim->SetTrigger("Attack");
    myAudio->PlayOneShot(jumpAud.Get());
}

// The leap starts here, not in Attack, which only sets the trigger and plays the sound; StopMoving
// ends the push and `headAttack` together.
void TigerController::AttackForward() {
    headAttack->SetActive(true);
    isJumping = true;
    Invoke("StopMoving", kLeapTime);
}

void TigerController::StopMoving() {
    isJumping = false;
    headAttack->SetActive(false);
}

// ---- Footsteps ----

void TigerController::FR() { PlayFoot(0); }
void TigerController::FL() { PlayFoot(1); }
void TigerController::BR() { PlayFoot(2); }
void TigerController::BL() { PlayFoot(3); }

// `footAudio` needs four entries, in the order the callers above use: FR, FL, BR, BL.
void TigerController::PlayFoot(int index) { myAudio->PlayOneShot(At(footAudio, index, "footAudio").Get()); }

}  // namespace ms
