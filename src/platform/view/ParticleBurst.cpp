/*
 * Turns a burst's numbers into calls on a shared particle system and light pool. Both targets are
 * file-wide pointers that are not owned, so whoever sets one must clear it before the object dies.
 * Play counts the burst, adds its light and then picks the particle recipe by kind. The two
 * targets are checked separately, so either may be absent.
 */
#include "platform/view/ParticleBurst.h"

#include <algorithm>
#include <array>

#include "platform/core/Bind.h"
#include "platform/core/Diagnostic.h"
#include "platform/core/Transform.h"
#include "platform/render/LightPool.h"
#include "platform/render/ParticleSystem.h"

namespace ms {
namespace {
gfx::ParticleSystem* target = nullptr;
gfx::LightPool* lightTarget = nullptr;
// These names pass KnownKind; "muzzle", "blood" and "flames" have no recipe of their own and take
// the plain burst at the end of Play.
constexpr std::array<const char*, 6> kKinds{"explosion", "muzzle", "blood", "sparks", "flames", "smoke"};

void Explode(gfx::ParticleSystem& ps, const Vec3& at, const ParticleBurst& b) {
    // A count of 60 asks for 6 flash, 30 fireball, 30 smoke and 60 debris particles, 126 in all.
    // With a count of 0 the first three layers still ask for one each, while the debris asks for
    // none.
    const int n = b.count;
    // Flash: a few big white-hot quads that are gone in a blink.
    ps.Burst(at, {1.0f, 0.95f, 0.8f, 1}, std::max(n / 10, 1), b.speed * 0.1f, b.life * 0.2f, b.size * 5.0f,
             {{1.0f, 0.6f, 0.2f, 1}, 1.6f, 0.0f, 0.9f, {}});
    // Fireball: swells, cools from yellow to deep red, and drifts up a little.
    ps.Burst(at, {1.0f, 0.78f, 0.3f, 1}, std::max(n / 2, 1), b.speed * 0.3f, b.life * 0.7f, b.size * 2.2f,
             {{0.55f, 0.1f, 0.02f, 0.9f}, 1.7f, -0.3f, 0.95f, {0, b.speed * 0.08f, 0}});
    // Smoke: dark, rises and spreads, and outlasts the rest.
    ps.Burst(at, {0.22f, 0.2f, 0.19f, 0.6f}, std::max(n / 2, 1), b.speed * 0.2f, b.life * 3.0f, b.size * 2.4f,
             {{0.35f, 0.34f, 0.33f, 0.5f}, 3.2f, -0.35f, 0.9f, {0, b.speed * 0.15f, 0}});
    // Debris and sparks in the burst's colour, falling hard.
    ps.Burst(at, b.color, n, b.speed, b.life, b.size * 0.45f, {{0.3f, 0.08f, 0.02f, 1}, 0.6f, 2.2f, 0.4f, {}});
}
}  // namespace

void ParticleBurst::Bind(TypeBuilder<ParticleBurst>& t) {
    t.Field("kind", &ParticleBurst::kind).OneOf({kKinds.begin(), kKinds.end()})
     .Field("color", &ParticleBurst::color)
     .Field("count", &ParticleBurst::count).Range(0, 2000)
     .Field("speed", &ParticleBurst::speed).Range(0, 200)
     .Field("life", &ParticleBurst::life).Range(0.01, 30)
     .Field("size", &ParticleBurst::size).Range(0.01, 50)
     .Field("lightColor", &ParticleBurst::lightColor)
     .Field("lightRadius", &ParticleBurst::lightRadius).Range(0, 100)
     .Field("lightIntensity", &ParticleBurst::lightIntensity).Range(0, 50)
     .Field("lightLife", &ParticleBurst::lightLife).Range(0.01, 10)
     .State("playCount", &ParticleBurst::playCount)
     .Method("Play", &ParticleBurst::Play);
}

void ParticleBurst::SetTarget(gfx::ParticleSystem* system) { target = system; }
gfx::ParticleSystem* ParticleBurst::Target() { return target; }
void ParticleBurst::SetLightTarget(gfx::LightPool* lights) { lightTarget = lights; }
gfx::LightPool* ParticleBurst::LightTarget() { return lightTarget; }

bool ParticleBurst::KnownKind(const std::string& k) {
    return std::any_of(kKinds.begin(), kKinds.end(), [&k](const char* n) { return k == n; });
}

void ParticleBurst::Play() {
    // An inactive or disabled burst leaves even playCount alone.
    if (!IsActiveAndEnabled()) return;
    ++playCount;
    // An unknown kind is only reported; it goes on and ends in the last branch below.
    if (!KnownKind(kind))
        Diagnose("ParticleBurst on '" + gameObject().name() + "'",
                 "unknown kind \"" + kind + "\", drawn as a plain burst");
    const Vec3 at = transform().position();
    // The light comes before the check for a particle system, so it is added even when the
    // particles are dropped.
    if (lightTarget && lightRadius > 0) {
        gfx::PointLight l;
        l.position = at;
        l.color = lightColor;
        l.radius = lightRadius;
        l.intensity = lightIntensity;
        l.life = lightLife;
        lightTarget->Add(l);
    }
    if (!target) return;
    if (kind == "explosion") {
        Explode(*target, at, *this);
    } else if (kind == "smoke") {
        // The puffs keep the burst's own colour at 0.6 of its alpha, and their drift follows
        // speed: at the default speed of 8 it is 2.4.
        target->Burst(at, color, count, speed, life, size, {{color.r, color.g, color.b, color.a * 0.6f}, 3.0f, -0.25f, 0.9f,
                                                             {0, speed * 0.3f, 0}});
    } else if (kind == "sparks") {
        target->Burst(at, color, count, speed, life, size, {{0, 0, 0, -1}, 0.3f, 2.0f, 0.3f, {}});
    } else {
        target->Burst(at, color, count, speed, life, size);
    }
}

}  // namespace ms
