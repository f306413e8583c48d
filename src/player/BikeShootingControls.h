#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"
#include "platform/core/Template.h"

namespace ms {

// The bike form's weapons: two rapid-fire guns on hold-to-fire buttons, each firing a pair of rounds
// from the two muzzles every 0.3 s, and a missile pair with a 3 s cool-down. The vehicle controller on
// the same object does the driving.
class BikeShootingControls : public Component {
    MS_COMPONENT(BikeShootingControls, Component)
public:
    static void Bind(TypeBuilder<BikeShootingControls>& t);

    // Either gun's release stops every chain of this component, both guns' alike.
    void FireBullet(bool val);
    void FireBullet1(bool val);
    Sequence Firing();
    Sequence Firing1();

    void FireMissile();
    // The end of the missile cool-down, run by name.
    void Fire();

    std::vector<Ref<Transform>> spawnPoints;
    TemplateRef bullet;
    TemplateRef bullet1;
    TemplateRef missile;
    TemplateRef bulletEffect;
    bool fire = true;

private:
    // One pair of `round` and two flashes from the muzzles.
    void FirePair(const GameObject& round);
};

}  // namespace ms
