/*
 * Draws integers, floats and points in a circle from one seeded engine, so the results depend on
 * the seed and on the order of calls.
 */
#include "platform/core/Random.h"

#include <cmath>

namespace ms {

void RandomGenerator::Seed(std::uint32_t seed) {
    seed_ = seed;
    engine_.seed(seed);
}

int RandomGenerator::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Own mapping rather than std::uniform_int_distribution, whose draws differ between libraries.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Draws at or above the largest multiple of span are thrown away to keep the remainder even:
    // for span 10 the limit is 4294967290, and the six values above are redrawn.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
    std::uint64_t r;
    do {
        r = engine_();
    } while (r >= limit);
    return static_cast<int>(min + static_cast<std::int64_t>(r % span));
}

float RandomGenerator::Value() { return static_cast<float>(engine_() / 4294967295.0); }

float RandomGenerator::Range(float min, float max) { return min + (max - min) * Value(); }

Vec2 RandomGenerator::InsideUnitCircle() {
    const float angle = Value() * 2.0f * kPi;
    // Area grows with the square of the radius, so the root keeps points from crowding the centre.
    const float radius = std::sqrt(Value());
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

}  // namespace ms
