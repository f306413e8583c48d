/*
 * Aims and fires from the trigger callback alone, so the gun rests while no player collider is
 * inside. A shot passes two gates: the time collected in OnTriggerStay must reach RateOfFire, and
 * the FireRate flag must be true; Fire clears that flag and the delayed FireAgain sets it again.
 */
#include "enemies/CarShooter.h"

#include "level/GameManager.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"

namespace ms {

void CarShooter::Bind(TypeBuilder<CarShooter>& t) {
    t.Field("Gun", &CarShooter::Gun)
     .Field("Bullet", &CarShooter::Bullet)
     .Field("SpawnPointA", &CarShooter::SpawnPointA)
     .Field("SpawnPointB", &CarShooter::SpawnPointB)
     .Field("FireRate", &CarShooter::FireRate)
     .Field("RateOfFire", &CarShooter::RateOfFire)
     .State("TimePassedSinceLastBullet", &CarShooter::TimePassedSinceLastBullet)
     .Field("AttackSpeed", &CarShooter::AttackSpeed)
     .State("target", &CarShooter::target)
     .Method("Fire", &CarShooter::Fire)
     .Method("FireAgain", &CarShooter::FireAgain);
}

void CarShooter::OnTriggerStay(const Contact& c) {
    if (!c.collider->CompareTag("Player")) return;
    target = &GameManager::instance->activePlayer->transform();
    Transform& gun = Gun->transform();
    const Vec3 aim = target->position();
    // The aim point takes the gun's own height, so the gun turns without tilting up or down.
    gun.LookAt(Vec3{aim.x, gun.position().y, aim.z});
    TimePassedSinceLastBullet += Time::fixedDeltaTime();
    if (TimePassedSinceLastBullet >= RateOfFire) {
        Fire();
        // Reset even when Fire refused, so the next try comes a full RateOfFire later.
        TimePassedSinceLastBullet = 0.0f;
    }
}

void CarShooter::Fire() {
    // FireAgain is scheduled only after this test passes, so the first pair needs the flag set
    // true from outside.
    if (!FireRate) return;
    FireRate = false;
    Invoke("FireAgain", AttackSpeed);
    const Transform& a = SpawnPointA->transform();
    Instantiate(*Bullet, a.position(), a.rotation());
    const Transform& b = SpawnPointB->transform();
    Instantiate(*Bullet, b.position(), b.rotation());
}

void CarShooter::FireAgain() { FireRate = true; }

}  // namespace ms
