#include "combat/PlayerBulletMover.h"

#include "combat/HitRouting.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace ms {

void PlayerBulletMover::Bind(TypeBuilder<PlayerBulletMover>& t) {
    t.Field("Lifetime", &PlayerBulletMover::Lifetime)
     .Field("Speed", &PlayerBulletMover::Speed)
     .Field("damage", &PlayerBulletMover::damage)
     .Field("hitEffect", &PlayerBulletMover::hitEffect)
     .Field("impactEffect", &PlayerBulletMover::impactEffect);
}

void PlayerBulletMover::Start() { LaunchProjectile(*this, static_cast<float>(Lifetime), Speed); }

void PlayerBulletMover::OnCollisionEnter(const Contact& contact) {
    // A bullet already on its way out acts no more: touching two things in one step is one hit.
    if (gameObject().IsPendingRemoval()) return;
    const GameObject& hit = *contact.hitObject;
    Log::Write(hit.name());
    const TemplateRef* effect = &impactEffect;
    if (hit.CompareTag("Enemy")) {
        DamageEnemy(hit, damage);
        effect = &hitEffect;
    } else if (hit.CompareTag("TrafficCar")) {
        DamageCar(hit, damage, false);
        effect = &hitEffect;
    }
    if (*effect) {
        // Just off the surface, so the sparks are not hidden inside it.
        const Vec3 at = contact.point + contact.normal * 0.05f;
        ::ms::Destroy(Instantiate(**effect, at, transform().rotation()), 1.0f);
    }
    ::ms::Destroy(&gameObject());
}

}  // namespace ms
