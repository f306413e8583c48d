#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"
#include "platform/core/Template.h"

namespace ms {

// The monster truck's heavy gun: a press fires one pair of rounds, right muzzle first, then the gun
// cools down for `RateOfFire` seconds. Every press runs its own sequence, one pressed during a
// cool-down included: that one fires nothing, but its own end makes the gun ready again.
class MonsterTruckShooter : public Component {
    MS_COMPONENT(MonsterTruckShooter, Component)
public:
    static void Bind(TypeBuilder<MonsterTruckShooter>& t);

    void FireBulletFromTruck();
    Sequence Firing();

    TemplateRef Bullet;
    Ref<GameObject> SpawnPointRight;
    Ref<GameObject> SpawnPointLeft;
    float RateOfFire = 2.5f;
    bool fired = true;
};

}  // namespace ms
