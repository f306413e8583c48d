#pragma once

#include "platform/core/Math.h"

namespace ms {

// Keeps a walk off the walls: probes ahead with physics rays and, when the wanted heading is blocked,
// turns to the nearest free heading, keeping to one side while the way stays blocked so that it
// does not swing back and forth in front of a corner.
class Steering {
public:
    struct Settings {
        float probeLength = 4.0f;   // how far ahead a heading must be free
        float probeHeight = 1.0f;   // above the player's feet
        float startOffset = 0.0f;   // rays start this far ahead (queries do not see the player's own body)
    };

    Steering() = default;
    explicit Steering(const Settings& settings) : settings_(settings) {}

    // The flat unit heading to walk from `from` instead of `wanted`; hits further than
    // `ignoreBeyond` (the goal itself) do not block. Zero when every heading is blocked.
    Vec3 Choose(const Vec3& from, const Vec3& wanted, float ignoreBeyond);
    // True when a wall or body stands within `length` along the flat unit `direction`.
    bool Blocked(const Vec3& from, const Vec3& direction, float length) const;
    // The side tried first when the way is blocked: 1 right, -1 left.
    void PreferSide(int side) { side_ = side >= 0 ? 1 : -1; }

private:
    Settings settings_;
    int side_ = 1;
};

}  // namespace ms
