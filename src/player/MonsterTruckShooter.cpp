/*
 * Fires the truck's gun through one sequence per press, with `fired` as the shared ready flag:
 * true lets a press shoot, false makes it only wait.
 */
#include "player/MonsterTruckShooter.h"

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"

namespace ms {

void MonsterTruckShooter::Bind(TypeBuilder<MonsterTruckShooter>& t) {
    t.Field("Bullet", &MonsterTruckShooter::Bullet)
     .Field("SpawnPointRight", &MonsterTruckShooter::SpawnPointRight)
     .Field("SpawnPointLeft", &MonsterTruckShooter::SpawnPointLeft)
     .Field("RateOfFire", &MonsterTruckShooter::RateOfFire)
     .State("fired", &MonsterTruckShooter::fired)
     .Method("FireBulletFromTruck", &MonsterTruckShooter::FireBulletFromTruck)
     .Method("Firing", &MonsterTruckShooter::Firing);
}

void MonsterTruckShooter::FireBulletFromTruck() { StartSequence(Firing(), "Firing"); }

Sequence MonsterTruckShooter::Firing() {
    if (fired) {
        const Transform& right = SpawnPointRight->transform();
        const Transform& left = SpawnPointLeft->transform();
        Instantiate(*Bullet, right.position(), right.rotation());
        Instantiate(*Bullet, left.position(), left.rotation());
        // Cleared before the wait, so a press that comes while this sequence is suspended skips
        // the shots; with the default rate the flag returns after 2.5 seconds.
        fired = false;
    }
    co_await Wait(RateOfFire);
    fired = true;
}

}  // namespace ms
