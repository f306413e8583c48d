#include "platform/view/ParticleBurst.h"

#include <algorithm>
#include <array>

#include "platform/core/Bind.h"
#include "platform/core/Diagnostic.h"
#include "platform/core/Transform.h"
#include "platform/render/ParticleSystem.h"

namespace ms {
namespace {
gfx::ParticleSystem* target = nullptr;
}  // namespace

void ParticleBurst::Bind(TypeBuilder<ParticleBurst>& t) {
    t.Field("kind", &ParticleBurst::kind)
     .Field("color", &ParticleBurst::color)
     .Field("count", &ParticleBurst::count)
     .Field("speed", &ParticleBurst::speed)
     .Field("life", &ParticleBurst::life)
     .Field("size", &ParticleBurst::size)
     .State("playCount", &ParticleBurst::playCount)
     .Method("Play", &ParticleBurst::Play);
}

void ParticleBurst::SetTarget(gfx::ParticleSystem* system) { target = system; }
gfx::ParticleSystem* ParticleBurst::Target() { return target; }

bool ParticleBurst::KnownKind(const std::string& k) {
    static constexpr std::array<const char*, 5> kKinds{"explosion", "muzzle", "blood", "sparks", "flames"};
    return std::any_of(kKinds.begin(), kKinds.end(), [&k](const char* n) { return k == n; });
}

void ParticleBurst::Play() {
    if (!IsActiveAndEnabled()) return;
    ++playCount;
    if (!KnownKind(kind))
        Diagnose("ParticleBurst on '" + gameObject().name() + "'",
                 "unknown kind \"" + kind + "\", drawn as a plain burst");
    if (!target) return;
    const Vec3 at = transform().position();
    target->Burst(at, color, count, speed, life, size);
    if (kind == "explosion") {
        // A white-hot core that dies before the coloured debris.
        target->Burst(at, {1.0f, 0.95f, 0.8f, 1}, std::max(count / 4, 1), speed * 0.35f, life * 0.4f, size * 2.0f);
    }
}

}  // namespace ms
