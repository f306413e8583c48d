#pragma once

#include <cstdint>
#include <random>

#include "platform/core/Math.h"

namespace ms {

struct Vec2 {
    float x = 0, y = 0;
};

// The game's one random generator. The same seed gives the same draws on every run.
class RandomGenerator {
public:
    explicit RandomGenerator(std::uint32_t seed = 1) { Seed(seed); }
    void Seed(std::uint32_t seed);
    std::uint32_t seed() const { return seed_; }

    // Integer in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive);
    // Float in [min, max], both ends included.
    float Range(float min, float max);
    // Float in [0, 1].
    float Value();
    // A point inside (or on) the unit circle, uniformly spread over its area.
    Vec2 InsideUnitCircle();

private:
    std::mt19937 engine_;
    std::uint32_t seed_ = 1;
};

}  // namespace ms
