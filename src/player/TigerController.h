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
class CharacterController;

// The winged tiger on the ground: walks and turns from the stick through the character mover, two
// twin-gun modes held on their buttons, a missile pair with a 3 s reload, two paw punches and a
// forward leap with a head attack. Flight mode disables it; the flight controller then flies the
// same object.
class TigerController : public Component {
    MS_COMPONENT(TigerController, Component)
public:
    static void Bind(TypeBuilder<TigerController>& t);

    void Start() override;
    void Update() override;

    // Guns: true on press starts a firing chain, false on release ends every chain of the component.
    void FireBullet(bool val);
    void FireBullet1(bool val);
    Sequence Firing();
    Sequence Firing1();
    void FireMissile();
    void Fire();

    // Melee: presses, the clips' impact events, and the delayed ends.
    void RightPunch();
    void LeftPunch();
    void RightPaw();
    void LeftPaw();
    void StopEffect();
    void Attack();
    void AttackForward();
    void StopMoving();

    // Walk-cycle events: front-right, front-left, back-right, back-left steps.
    void FR();
    void FL();
    void BR();
    void BL();

    Ref<CharacterController> controller;
    Ref<Animator> anim;
    float speed = 100.0f;
    float gravity = 10.0f;
    TemplateRef player_Bullet;
    Ref<GameObject> leftPawEffect;
    Ref<GameObject> rightPawEffect;
    TemplateRef player_Bullet1;
    TemplateRef bulletEffect;
    Ref<GameObject> leftPawCollider;
    Ref<GameObject> rightPawCollider;
    Ref<GameObject> headAttack;
    std::vector<Ref<Transform>> bullets_spawnPoints;
    Ref<AudioSource> myAudio;
    AssetRef<AudioClip> jumpAud;
    std::vector<AssetRef<AudioClip>> footAudio;
    TemplateRef missile;

    // Run state, readable for tests and scenarios.
    bool IsPunching() const { return isPunching; }
    bool IsJumping() const { return isJumping; }
    bool MissilesReady() const { return fire; }

private:
    // One projectile of `kind` at each of the two muzzles.
    void SpawnPair(const GameObject& kind, float lifetime) const;
    void PlayFoot(int index);

    Vec3 moveDirection;
    bool isPunching = false;
    bool isJumping = false;
    bool fire = true;
};

}  // namespace ms
