#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Template.h"

namespace ms {

class Animator;
class CharacterController;

// The croc form: reads the stick and the held "FireBullets" / "FireMissile" buttons itself every
// frame, walks with tank steering (the stick's x turns, its y drives), fires pairs of bullets and
// missiles from its two muzzles, and offers the sweep (with a refill gauge), the flame and the charge.
class CrocShootingControls : public Component {
    MS_COMPONENT(CrocShootingControls, Component)
public:
    static void Bind(TypeBuilder<CrocShootingControls>& t);

    void Start() override;
    void Update() override;

    // Powers, from the croc panel's buttons.
    void Sweep();
    void SweepDamage();
    void Flame();
    void FlameDamage();
    void Charge();
    // Animation event of the charge clip.
    void ChargeDamage();
    // Ends the flame and the charge and gives the croc its box collider back.
    void DisableEffects();
    // One refill step of the sweep gauge.
    void FillTimer();

    Ref<CharacterController> controller;
    Ref<Animator> anim;
    float speed = 100.0f;
    float gravity = 10.0f;
    float missileRate = 0.5f;

private:
    float nextFireTime = 0.0f;       // missile pacing stamp, game seconds
    float nextFireTimeSound = 0.0f;  // gun pacing stamp, game seconds

public:
    float fireRateSound = 0.2f;
    Ref<GameObject> flame;
    TemplateRef sweep;
    Ref<GameObject> charge;
    TemplateRef player_Bullet;
    TemplateRef missileEffect;
    TemplateRef missile;
    TemplateRef bulletEffect;
    std::vector<Ref<GameObject>> bullet_shells;
    std::vector<Ref<Transform>> bullets_spawnPoints;

private:
    Vec3 moveDirection;  // this frame's velocity, rebuilt from the stick every frame

public:
    bool sweeptimer = false;
    Ref<GameObject> sweepButton;

private:
    void Guns(float now);
    void Missiles(float now);
    // Spawns `shot` and a flash (gone after 1 s) at each of the two muzzles.
    void FirePair(const GameObject& shot, const GameObject& flash);
    void SetShells(bool shown);
    void SetBoxCollider(bool on);
};

}  // namespace ms
