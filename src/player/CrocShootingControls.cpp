/*
 * Moves a character by the input axes, fires its guns and missiles while their buttons are held,
 * and runs three powers. Update goes through weapons, turning, moving and the walk animation, then
 * refills the sweep gauge while sweeptimer is set. Sweep, Flame and Charge are entered from
 * outside Update; they set animator triggers, and their timed steps are chained by Invoke and end
 * in DisableEffects, which all three share.
 */
#include "player/CrocShootingControls.h"

#include "level/SceneLookups.h"
#include "platform/animationcomp/Animator.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/CharacterController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "player/ShakeObject.h"

namespace ms {
namespace {

// The gauge overlay is found by its place among the button's children, so reordering them breaks
// the lookup.
constexpr int kGaugeChild = 1;
constexpr float kGaugeRate = 0.1f;      // fill per second of game time: a full refill takes 10 s
constexpr float kTurnRate = 30.0f;      // degrees per second at full deflection
constexpr float kFlashLife = 1.0f;
constexpr float kSweepLife = 4.0f;
constexpr float kShakeTime = 0.25f;
constexpr float kGunShake = 0.1f;
constexpr float kMissileShake = 0.25f;

Button& ButtonOf(GameObject& button) { return Need(button.GetComponent<Button>(), "Button on '" + button.name() + "'"); }

GameObject& OverlayOf(GameObject& button) {
    return ChildAt(button.transform(), kGaugeChild, "gauge overlay of '" + button.name() + "'").gameObject();
}

}  // namespace

// Invoke names its target by string, so the names of SweepDamage, FlameDamage and DisableEffects
// here must change together with the strings passed to it.
void CrocShootingControls::Bind(TypeBuilder<CrocShootingControls>& t) {
    t.State("controller", &CrocShootingControls::controller)
     .State("anim", &CrocShootingControls::anim)
     .Field("speed", &CrocShootingControls::speed)
     .Field("gravity", &CrocShootingControls::gravity)
     .Field("missileRate", &CrocShootingControls::missileRate)
     .State("nextFireTime", &CrocShootingControls::nextFireTime)
     .State("nextFireTimeSound", &CrocShootingControls::nextFireTimeSound)
     .Field("fireRateSound", &CrocShootingControls::fireRateSound)
     .Field("flame", &CrocShootingControls::flame)
     .Field("sweep", &CrocShootingControls::sweep)
     .Field("charge", &CrocShootingControls::charge)
     .Field("player_Bullet", &CrocShootingControls::player_Bullet)
     .Field("missileEffect", &CrocShootingControls::missileEffect)
     .Field("missile", &CrocShootingControls::missile)
     .Field("bulletEffect", &CrocShootingControls::bulletEffect)
     .Field("bullet_shells", &CrocShootingControls::bullet_shells)
     .Field("bullets_spawnPoints", &CrocShootingControls::bullets_spawnPoints)
     .State("moveDirection", &CrocShootingControls::moveDirection)
     .Field("sweeptimer", &CrocShootingControls::sweeptimer)
     .Field("sweepButton", &CrocShootingControls::sweepButton)
     .Method("Sweep", &CrocShootingControls::Sweep)
     .Method("SweepDamage", &CrocShootingControls::SweepDamage)
     .Method("Flame", &CrocShootingControls::Flame)
     .Method("FlameDamage", &CrocShootingControls::FlameDamage)
     .Method("Charge", &CrocShootingControls::Charge)
     .Method("ChargeDamage", &CrocShootingControls::ChargeDamage)
     .Method("DisableEffects", &CrocShootingControls::DisableEffects)
     .Method("FillTimer", &CrocShootingControls::FillTimer);
}

// Looked up once because Update uses both every frame; the object must carry a CharacterController
// and an Animator.
void CrocShootingControls::Start() {
    controller = GetComponent<CharacterController>();
    anim = GetComponent<Animator>();
}

void CrocShootingControls::Update() {
    const float now = static_cast<float>(Time::time());
    const float dt = Time::deltaTime();
    // Weapons run before the turn and the move, so shots leave from the pose the last frame ended
    // with.
    Guns(now);
    Missiles(now);

    const float horizontal = Input::GetAxis("Horizontal");
    const float vertical = Input::GetAxis("Vertical");
    // Half deflection held for one second turns the body 15 degrees.
    transform().Rotate(Vec3::Up(), horizontal * kTurnRate * dt, Space::Self);
    // Rebuilt from the stick each frame, so the downward term is a speed that never builds up.
    moveDirection = transform().TransformDirection({0.0f, 0.0f, vertical * speed});
    // With gravity 20 and a 0.02 s frame this takes 0.4 off the vertical speed, and the Move below
    // scales that by the frame time again, to 0.008 units.
    moveDirection.y -= gravity * dt;
    controller->Move(moveDirection * dt);
    // Signed: negative when backing up, and zero when only turning on the spot.
    anim->SetFloat("Walk", vertical * speed);

    if (sweeptimer) FillTimer();
}

// ---- Guns and missiles ----

void CrocShootingControls::Guns(float now) {
    // The shells follow the button and not the shots, so they stay visible between pairs.
    if (!Input::GetButton("FireBullets")) {
        SetShells(false);
        return;
    }
    SetShells(true);
    // Despite its name, fireRateSound paces the shots and the shake. With a value of 0.1, a pair
    // fired at 10.0 s leaves the stamp at 10.1, and the next can go only after 10.2.
    if (now > nextFireTimeSound + fireRateSound) {
        nextFireTimeSound = now;
        ShakeObject::OnMainCamera().ShakeCamera(kGunShake, kShakeTime);
        FirePair(*player_Bullet, *bulletEffect);
        // The stamp ends a term past the shot, and the next pair needs another term on top of it.
        nextFireTimeSound += fireRateSound;
    }
}

void CrocShootingControls::Missiles(float now) {
    // Same pacing as the guns, with its own stamp: at a missileRate of 1, missiles fired at 10 s
    // leave the stamp at 11 and the next pair waits until after 12 s. Holding the button repeats
    // the shot.
    if (!Input::GetButton("FireMissile") || !(now > nextFireTime + missileRate)) return;
    nextFireTime = now;
    ShakeObject::OnMainCamera().ShakeCamera(kMissileShake, kShakeTime);
    FirePair(*missile, *missileEffect);
    nextFireTime += missileRate;
}

// Shared by guns and missiles. Spawn point 0 is the right muzzle and 1 the left; the flashes are
// removed after a second, while the shots get no lifetime here.
void CrocShootingControls::FirePair(const GameObject& shot, const GameObject& flash) {
    const Transform& right = *At(bullets_spawnPoints, 0, "bullets_spawnPoints");
    const Transform& left = *At(bullets_spawnPoints, 1, "bullets_spawnPoints");
    Instantiate(shot, right.position(), right.rotation());
    Instantiate(shot, left.position(), left.rotation());
    Destroy(Instantiate(flash, right.position(), right.rotation()), kFlashLife);
    Destroy(Instantiate(flash, left.position(), left.rotation()), kFlashLife);
}

void CrocShootingControls::SetShells(bool shown) {
    At(bullet_shells, 0, "bullet_shells")->SetActive(shown);
    At(bullet_shells, 1, "bullet_shells")->SetActive(shown);
}

// ---- Powers ----

void CrocShootingControls::FillTimer() {
    GameObject& overlayObject = OverlayOf(*sweepButton);
    Image& overlay = Need(overlayObject.GetComponent<Image>(), "Image on '" + overlayObject.name() + "'");
    overlay.SetFillAmount(overlay.fillAmount() + kGaugeRate * Time::deltaTime());
    // The image keeps the fill within 0..1, so a refill ends on exactly 1.
    if (overlay.fillAmount() != 1.0f) return;
    sweeptimer = false;
    ButtonOf(*sweepButton).interactable = true;
    overlayObject.SetActive(false);
    // Emptied for the next Sweep, which shows the overlay without resetting its fill.
    overlay.SetFillAmount(0.0f);
}

// Locks the button until FillTimer has refilled the gauge, about 10 s later. The spawned sweep
// object stays where the character stood and is not parented to it here.
void CrocShootingControls::Sweep() {
    sweeptimer = true;
    ButtonOf(*sweepButton).interactable = false;
    OverlayOf(*sweepButton).SetActive(true);
    anim->SetTrigger("Sweep");
    Invoke("SweepDamage", 0.5f);
    Destroy(Instantiate(*sweep, transform().position(), transform().rotation()), kSweepLife);
}

// Middle link of the chain: DisableEffects runs about 1 s after Sweep, while the sweep object
// lasts 4 s.
void CrocShootingControls::SweepDamage() { Invoke("DisableEffects", 0.5f); }

void CrocShootingControls::Flame() {
    anim->SetTrigger("Flame");
    // The flame comes on 1.5 s after the trigger and goes off 1.25 s later, 2.75 s in all.
    Invoke("FlameDamage", 1.5f);
}

void CrocShootingControls::FlameDamage() {
    flame->SetActive(true);
    Invoke("DisableEffects", 1.25f);
}

void CrocShootingControls::Charge() {
    // The box collider stays off until DisableEffects enables it again, which ChargeDamage
    // schedules for 1.25 s after it shows the charge effect.
    SetBoxCollider(false);
    anim->SetTrigger("Charge");
}

void CrocShootingControls::ChargeDamage() {
    charge->SetActive(true);
    Invoke("DisableEffects", 1.25f);
}

// Whichever power gets here first, flame and charge both go off and the box collider comes on. An
// effect added for another power needs its switch-off here too.
void CrocShootingControls::DisableEffects() {
    flame->SetActive(false);
    charge->SetActive(false);
    SetBoxCollider(true);
}

void CrocShootingControls::SetBoxCollider(bool on) {
    Need(GetComponent<BoxCollider>(), "BoxCollider on '" + gameObject().name() + "'").SetEnabled(on);
}

}  // namespace ms
