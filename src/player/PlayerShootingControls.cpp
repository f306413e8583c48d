/*
 * Runs the robot's attacks as short timed steps: a press mutes the audio source and triggers a
 * clip on the power layer, and later steps undo this, mostly by name through Invoke. The guns work
 * apart from that, as a sequence that starts itself again until a release stops it. Stomp and
 * crouch also lock their buttons, and Update then steps each gauge until it is full. The four
 * powers share one animator layer and one mute flag, so Start has to find both components first.
 */
#include "player/PlayerShootingControls.h"

#include <string>

#include "combat/HitRouting.h"
#include "level/SceneLookups.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/animationcomp/Animator.h"
#include "platform/physicscomp/Collider.h"
#include "platform/physicscomp/Physics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "player/ShakeObject.h"

namespace ms {
namespace {

constexpr int kPowerLayer = 1;
// Child indices, so the order of the children under the gauge buttons and under the robot matters.
constexpr int kGaugeChild = 1;
constexpr int kEffectChild = 3;
constexpr float kGaugeRate = 0.1f;  // fill per second of game time: a full refill takes 10 s
constexpr float kAreaRadius = 20.0f;
constexpr float kAreaDamage = 1000.0f;
// World y values, not offsets from the robot: the effects appear at these heights wherever the
// robot stands.
constexpr float kStompEffectHeight = 7.8f;
constexpr float kCrouchEffectHeight = 7.0f;

Button& ButtonOf(GameObject& button) { return Need(button.GetComponent<Button>(), "Button on '" + button.name() + "'"); }

GameObject& OverlayOf(GameObject& button) {
    return ChildAt(button.transform(), kGaugeChild, "gauge overlay of '" + button.name() + "'").gameObject();
}

}  // namespace

void PlayerShootingControls::Bind(TypeBuilder<PlayerShootingControls>& t) {
    t.State("anim", &PlayerShootingControls::anim)
     .Field("stomp_effect", &PlayerShootingControls::stomp_effect)
     .Field("stompButton", &PlayerShootingControls::stompButton)
     .Field("crouchButton", &PlayerShootingControls::crouchButton)
     .Field("whackEffect", &PlayerShootingControls::whackEffect)
     .Field("kickEffect", &PlayerShootingControls::kickEffect)
     .Field("player_Bullet", &PlayerShootingControls::player_Bullet)
     .Field("bulletEffect", &PlayerShootingControls::bulletEffect)
     .Field("crouchingEffect", &PlayerShootingControls::crouchingEffect)
     .Field("whackCollider", &PlayerShootingControls::whackCollider)
     .Field("kickCollider", &PlayerShootingControls::kickCollider)
     .Field("bullets_spawnPoints", &PlayerShootingControls::bullets_spawnPoints)
     .State("myAudio", &PlayerShootingControls::myAudio)
     .Field("footAudio", &PlayerShootingControls::footAudio)
     .State("stomp", &PlayerShootingControls::stomp)
     .State("crouch", &PlayerShootingControls::crouch)
     .Method("FireBullet", &PlayerShootingControls::FireBullet)
     .Method("Firing", &PlayerShootingControls::Firing)
     .Method("StompAnim", &PlayerShootingControls::StompAnim)
     .Method("StompDamage", &PlayerShootingControls::StompDamage)
     .Method("StopStomp", &PlayerShootingControls::StopStomp)
     .Method("KickAnim", &PlayerShootingControls::KickAnim)
     .Method("KickEffect", &PlayerShootingControls::KickEffect)
     .Method("StopKick", &PlayerShootingControls::StopKick)
     .Method("WhackAnim", &PlayerShootingControls::WhackAnim)
     .Method("WhackEffect", &PlayerShootingControls::WhackEffect)
     .Method("StopWhack", &PlayerShootingControls::StopWhack)
     .Method("Crouching", &PlayerShootingControls::Crouching)
     .Method("RightFoot", &PlayerShootingControls::RightFoot)
     .Method("LeftFoot", &PlayerShootingControls::LeftFoot)
     .Method("SetLayerWeight", &PlayerShootingControls::SetLayerWeight)
     .Method("ActivateCharacterEffect", &PlayerShootingControls::ActivateCharacterEffect)
     .Method("ActivateCharacterEffect2", &PlayerShootingControls::ActivateCharacterEffect2)
     .Method("StopBazForEffect", &PlayerShootingControls::StopBazForEffect)
     .Method("MuteAudio", &PlayerShootingControls::MuteAudio)
     .Method("UnMute", &PlayerShootingControls::UnMute)
     .Method("FillTimer", &PlayerShootingControls::FillTimer)
     .Method("FillTimer1", &PlayerShootingControls::FillTimer1);
}

void PlayerShootingControls::Start() {
    anim = GetComponent<Animator>();
    myAudio = GetComponent<AudioSource>();
}

void PlayerShootingControls::Update() {
    // Each flag is raised by its power and dropped by the step that fills the gauge, so the two
    // gauges refill independently and can run at once.
    if (stomp) FillTimer();
    if (crouch) FillTimer1();
}

// ---- Guns ----

void PlayerShootingControls::FireBullet(bool val) {
    if (val) {
        StartSequence(Firing(), "Firing");
    } else {
        // This class starts no sequence but Firing, so stopping all of them ends only the guns; a
        // new kind of sequence added here would be cut off by a release too.
        StopAllSequences();
    }
}

Sequence PlayerShootingControls::Firing() {
    const Transform& right = *At(bullets_spawnPoints, 0, "bullets_spawnPoints");
    const Transform& left = *At(bullets_spawnPoints, 1, "bullets_spawnPoints");
    Instantiate(*player_Bullet, right.position(), right.rotation());
    Instantiate(*player_Bullet, left.position(), left.rotation());
    Destroy(Instantiate(*bulletEffect, right.position(), right.rotation()), 1.0f);
    Destroy(Instantiate(*bulletEffect, left.position(), left.rotation()), 1.0f);
    co_await Wait(0.3);
    // A fresh chain per pair keeps each pair's wait its own; a release stops whichever chain is waiting.
    StartSequence(Firing(), "Firing");
}

// ---- Gauges ----

void PlayerShootingControls::StartGauge(GameObject& button) {
    // The fill is not reset here: StepGauge leaves it at 0 after a refill, so the next one starts
    // empty.
    ButtonOf(button).interactable = false;
    OverlayOf(button).SetActive(true);
}

bool PlayerShootingControls::StepGauge(GameObject& button) {
    GameObject& overlayObject = OverlayOf(button);
    Image& overlay = Need(overlayObject.GetComponent<Image>(), "Image on '" + overlayObject.name() + "'");
    overlay.SetFillAmount(overlay.fillAmount() + kGaugeRate * Time::deltaTime());
    // The image keeps the fill within 0..1, so a refill ends on exactly 1.
    if (overlay.fillAmount() != 1.0f) return false;
    ButtonOf(button).interactable = true;
    overlayObject.SetActive(false);
    overlay.SetFillAmount(0.0f);
    return true;
}

void PlayerShootingControls::FillTimer() {
    if (StepGauge(*stompButton)) stomp = false;
}

void PlayerShootingControls::FillTimer1() {
    if (StepGauge(*crouchButton)) crouch = false;
}

// ---- Melee powers ----

void PlayerShootingControls::StompAnim() {
    MuteAudio();
    // Turns on the refill in Update, so the gauge starts filling at the press and not at the
    // impact.
    stomp = true;
    StartGauge(*stompButton);
    anim->SetLayerWeight(kPowerLayer, 1.0f);
    anim->SetTrigger("Stomp");
    Invoke("UnMute", 4.0f);
}

// The impact half of the stomp: StompAnim only starts the clip, while effect, shake and damage
// wait for this call. The power layer drops one second after it.
void PlayerShootingControls::StompDamage() {
    SpawnGroundEffect(*stomp_effect, kStompEffectHeight, {90.0f, 0.0f, 0.0f}, 1.5f);
    Invoke("StopStomp", 1.0f);
    ShakeObject& shake = ShakeObject::OnMainCamera();
    shake.ShakeCamera(2.0f, 0.5f);
    AreaDamage(false);
}

void PlayerShootingControls::StopStomp() { anim->SetLayerWeight(kPowerLayer, 0.0f); }

void PlayerShootingControls::KickAnim() {
    MuteAudio();
    // The collider is on from the press, before KickEffect shows the effect, and both go off
    // together in StopKick.
    kickCollider->SetActive(true);
    anim->SetLayerWeight(kPowerLayer, 1.0f);
    anim->SetTrigger("Hurricane");
}

void PlayerShootingControls::KickEffect() {
    kickEffect->SetActive(true);
    Invoke("StopKick", 0.5f);
}

void PlayerShootingControls::StopKick() {
    kickEffect->SetActive(false);
    kickCollider->SetActive(false);
    anim->SetLayerWeight(kPowerLayer, 0.0f);
    UnMute();
}

void PlayerShootingControls::WhackAnim() {
    MuteAudio();
    whackCollider->SetActive(true);
    anim->SetLayerWeight(kPowerLayer, 1.0f);
    anim->SetTrigger("Whack");
}

// The whack follows the kick's pattern, with its end 1.75 seconds after the effect appears.
void PlayerShootingControls::WhackEffect() {
    whackEffect->SetActive(true);
    Invoke("StopWhack", 1.75f);
}

void PlayerShootingControls::StopWhack() {
    whackCollider->SetActive(false);
    whackEffect->SetActive(false);
    anim->SetLayerWeight(kPowerLayer, 0.0f);
    UnMute();
}

// Unlike the stomp, the crouch shows its effect and does its damage in the same call as the
// trigger, with no second step to wait for.
void PlayerShootingControls::Crouching() {
    MuteAudio();
    crouch = true;
    StartGauge(*crouchButton);
    anim->SetLayerWeight(kPowerLayer, 1.0f);
    anim->SetTrigger("Crouching");
    Invoke("UnMute", 4.0f);
    SpawnGroundEffect(*crouchingEffect, kCrouchEffectHeight, {0.0f, 0.0f, 0.0f}, 5.0f);
    // StopStomp does nothing but lower the shared power layer, so it serves the crouch as well;
    // sound and layer both return after 4 seconds.
    Invoke("StopStomp", 4.0f);
    AreaDamage(true);
}

void PlayerShootingControls::SpawnGroundEffect(const GameObject& effect, float height, const Vec3& euler,
                                               float lifetime) {
    const Vec3 below = ChildAt(transform(), kEffectChild, "robot child 3 (ground effect position)").position();
    Destroy(Instantiate(effect, {below.x, height, below.z}, Quat::Euler(euler)), lifetime);
}

// The loop runs per collider, not per object, and picks one branch by tag. `searchCarChildren`
// matters to cars alone and reaches DamageCar inverted: the stomp passes false, so DamageCar gets
// true, and the crouch passes true, so it gets false.
void PlayerShootingControls::AreaDamage(bool searchCarChildren) {
    // Removals wait for the end of the frame, so the colliders found stay valid while hits kill.
    for (Collider* collider : Physics::OverlapSphere(transform().position(), kAreaRadius)) {
        GameObject& object = collider->gameObject();
        if (collider->CompareTag("Enemy")) {
            DamageEnemy(object, kAreaDamage);
        } else if (collider->CompareTag("Civilian")) {
            DamageCivilian(object);
        } else if (collider->CompareTag("TrafficCar")) {
            DamageCar(object, kAreaDamage, !searchCarChildren);
        }
    }
}

// ---- Sound ----

void PlayerShootingControls::RightFoot() { PlayFoot(0); }
void PlayerShootingControls::LeftFoot() { PlayFoot(1); }

// Footsteps go through the same source that MuteAudio silences, so they are unheard while a power
// holds the mute. `footAudio` needs entry 0 for the right foot and entry 1 for the left.
void PlayerShootingControls::PlayFoot(int index) {
    myAudio->PlayOneShot(At(footAudio, index, "footAudio").Get());
}

void PlayerShootingControls::SetLayerWeight() { anim->SetLayerWeight(kPowerLayer, 0.0f); }

void PlayerShootingControls::MuteAudio() { myAudio->mute = true; }
void PlayerShootingControls::UnMute() { myAudio->mute = false; }

}  // namespace ms
