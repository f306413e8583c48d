/*
 * Spawns paired rounds and muzzle flashes for two guns and a missile launcher. FireBullet and
 * FireBullet1 take a press or a release: a press starts a sequence that fires, waits and starts
 * its own successor, and a release stops the sequences. FireMissile stands apart, gated by the
 * fire flag, which a delayed call to Fire sets again.
 */
#include "player/BikeShootingControls.h"

#include "level/SceneLookups.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"

namespace ms {
namespace {
// A gun held for 0.7 s fires at about 0, 0.3 and 0.6 s: three pairs, six rounds.
constexpr double kGunPeriod = 0.3;
constexpr float kMissileCoolDown = 3.0f;
constexpr float kFlashLifetime = 1.0f;
}  // namespace

void BikeShootingControls::Bind(TypeBuilder<BikeShootingControls>& t) {
    t.Field("spawnPoints", &BikeShootingControls::spawnPoints)
     .Field("bullet", &BikeShootingControls::bullet)
     .Field("bullet1", &BikeShootingControls::bullet1)
     .Field("missile", &BikeShootingControls::missile)
     .Field("bulletEffect", &BikeShootingControls::bulletEffect)
     .State("fire", &BikeShootingControls::fire)
     .Method("FireBullet", &BikeShootingControls::FireBullet)
     .Method("FireBullet1", &BikeShootingControls::FireBullet1)
     .Method("Firing", &BikeShootingControls::Firing)
     .Method("Firing1", &BikeShootingControls::Firing1)
     .Method("FireMissile", &BikeShootingControls::FireMissile)
     .Method("Fire", &BikeShootingControls::Fire);
}

void BikeShootingControls::FireBullet(bool val) {
    if (val) {
        StartSequence(Firing(), "Firing");
    } else {
        StopAllSequences();
    }
}

void BikeShootingControls::FireBullet1(bool val) {
    if (val) {
        StartSequence(Firing1(), "Firing1");
    } else {
        StopAllSequences();
    }
}

// Entry 0 of spawnPoints is the right muzzle and entry 1 the left, so the list needs both in that
// order. Only the flashes get a lifetime here; at one second each and a pair every 0.3 s, up to
// four pairs of one gun's flashes overlap.
void BikeShootingControls::FirePair(const GameObject& round) {
    const Transform& right = *At(spawnPoints, 0, "spawnPoints");
    const Transform& left = *At(spawnPoints, 1, "spawnPoints");
    Instantiate(round, right.position(), right.rotation());
    Instantiate(round, left.position(), left.rotation());
    Destroy(Instantiate(*bulletEffect, right.position(), right.rotation()), kFlashLifetime);
    Destroy(Instantiate(*bulletEffect, left.position(), left.rotation()), kFlashLifetime);
}

Sequence BikeShootingControls::Firing() {
    FirePair(*bullet);
    co_await Wait(kGunPeriod);
    // A fresh chain per pair, so a release stops whichever chain is waiting.
    StartSequence(Firing(), "Firing");
}

Sequence BikeShootingControls::Firing1() {
    FirePair(*bullet1);
    co_await Wait(kGunPeriod);
    StartSequence(Firing1(), "Firing1");
}

void BikeShootingControls::FireMissile() {
    if (!fire) return;
    // Presses during the next 3 s return at the check above; they are dropped, not queued.
    fire = false;
    const Transform& right = *At(spawnPoints, 0, "spawnPoints");
    const Transform& left = *At(spawnPoints, 1, "spawnPoints");
    Instantiate(*missile, right.position(), right.rotation());
    Instantiate(*missile, left.position(), left.rotation());
    // A delayed call, not a sequence: a gun's release must not cancel the cool-down.
    Invoke("Fire", kMissileCoolDown);
}

void BikeShootingControls::Fire() { fire = true; }

}  // namespace ms
