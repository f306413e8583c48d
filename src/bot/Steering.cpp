/*
 * Tries a fixed fan of headings with physics rays and settles on the first free one. Choose asks
 * Blocked about each heading and keeps in side_ the side that last worked, so each call depends on
 * the ones before.
 */
#include "bot/Steering.h"

#include <algorithm>

#include "platform/physicscomp/Physics.h"

namespace ms {
namespace {

Vec3 Turned(const Vec3& v, float degrees) { return Quat::AngleAxis(degrees, Vec3::Up()) * v; }

}  // namespace

bool Steering::Blocked(const Vec3& from, const Vec3& direction, float length) const {
    const float reach = length - settings_.startOffset;
    // A length used up by the start offset leaves nothing to probe and counts as free.
    if (reach <= 0) return false;
    const Vec3 origin = from + Vec3::Up() * settings_.probeHeight + direction * settings_.startOffset;
    return Physics::Raycast(origin, direction, reach, nullptr, kAllLayers, false);
}

Vec3 Steering::Choose(const Vec3& from, const Vec3& wanted, float ignoreBeyond) {
    Vec3 flat{wanted.x, 0, wanted.z};
    if (flat.SqrLength() < 1e-8f) return {};
    flat = flat.Normalized();
    const float length = std::min(settings_.probeLength, ignoreBeyond);
    if (!Blocked(from, flat, length)) return flat;
    static constexpr float kAngles[] = {30, 60, 90, 120, 150};
    // All of one side first: following a wall one way gets round it, swapping sides does not.
    for (const int side : {side_, -side_}) {
        // With side_ at 1 and only the left open, this tries 30 to 150, then -30.
        for (const float a : kAngles) {
            const Vec3 d = Turned(flat, a * static_cast<float>(side));
            if (!Blocked(from, d, length)) {
                side_ = side;
                return d;
            }
        }
    }
    const Vec3 back = -flat;
    return Blocked(from, back, settings_.probeLength) ? Vec3{} : back;
}

}  // namespace ms
