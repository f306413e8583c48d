#pragma once

#include <vector>

#include "platform/core/AssetTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"
#include "platform/core/Template.h"

namespace ms {

class Animator;
class AudioSource;

// The robot form: twin guns, the four melee powers (stomp, crouch, kick, whack), the refill gauges of
// the stomp and the crouch, and the footsteps. Driven only by the robot control panel's buttons and
// by the robot's animation events; the third-person mover on the same object does the walking.
class PlayerShootingControls : public Component {
    MS_COMPONENT(PlayerShootingControls, Component)
public:
    static void Bind(TypeBuilder<PlayerShootingControls>& t);

    void Start() override;
    void Update() override;

    // Guns: true on press starts a firing chain, false on release ends every chain.
    void FireBullet(bool val);
    Sequence Firing();

    // Melee powers.
    void StompAnim();
    void StompDamage();
    void StopStomp();
    void KickAnim();
    void KickEffect();
    void StopKick();
    void WhackAnim();
    void WhackEffect();
    void StopWhack();
    void Crouching();

    // Animation events.
    void RightFoot();
    void LeftFoot();
    void SetLayerWeight();
    void ActivateCharacterEffect() {}
    void ActivateCharacterEffect2() {}
    void StopBazForEffect() {}

    void MuteAudio();
    void UnMute();
    // One refill step of the stomp gauge / of the crouch gauge.
    void FillTimer();
    void FillTimer1();

    Ref<Animator> anim;
    TemplateRef stomp_effect;
    Ref<GameObject> stompButton;
    Ref<GameObject> crouchButton;
    Ref<GameObject> whackEffect;
    Ref<GameObject> kickEffect;
    TemplateRef player_Bullet;
    TemplateRef bulletEffect;
    TemplateRef crouchingEffect;
    Ref<GameObject> whackCollider;
    Ref<GameObject> kickCollider;
    std::vector<Ref<Transform>> bullets_spawnPoints;
    Ref<AudioSource> myAudio;
    std::vector<AssetRef<AudioClip>> footAudio;
    bool stomp = false;
    bool crouch = false;

private:
    // Shows the gauge overlay and locks the power's button until the refill ends.
    static void StartGauge(GameObject& button);
    // Returns true when the gauge of `button` became full and the power is ready again.
    static bool StepGauge(GameObject& button);
    // A ground effect below the robot's child 3, at a fixed world height.
    void SpawnGroundEffect(const GameObject& effect, float height, const Vec3& euler, float lifetime);
    // The area attack of the stomp and the crouch: 1000 to enemies and traffic cars, a hit reaction
    // for civilians, within 20 units of the robot.
    void AreaDamage(bool searchCarChildren);
    void PlayFoot(int index);
};

}  // namespace ms
