#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Template.h"

namespace ms {

// A twin-barrelled gun on a car. While a collider tagged "Player" stays in the car's trigger volume
// the gun turns (horizontally) towards the active player and the time there adds up; every
// `RateOfFire` seconds of it the gun tries to fire a pair of shots, which it does when loaded
// (`FireRate`), reloading for `AttackSpeed` seconds after each pair. Each staying player collider
// adds its own time step, and time is not reset when the player leaves.
class CarShooter : public Component {
    MS_COMPONENT(CarShooter, Component)
public:
    static void Bind(TypeBuilder<CarShooter>& t);

    void OnTriggerStay(const Contact& c) override;

    void Fire();
    // The end of the reload, a delayed call.
    void FireAgain();

    Ref<GameObject> Gun;
    TemplateRef Bullet;
    Ref<GameObject> SpawnPointA;
    Ref<GameObject> SpawnPointB;
    bool FireRate = false;
    float RateOfFire = 1.0f;
    float TimePassedSinceLastBullet = 0.0f;
    float AttackSpeed = 0.39f;
    Ref<Transform> target;
};

}  // namespace ms
