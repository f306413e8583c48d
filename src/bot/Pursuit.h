#pragma once

#include "platform/core/Math.h"

namespace ms {

struct SeenEnemy;
struct TacticsContext;

// Getting about on foot: walks toward a place, turns in place to face one, or roams on headings
// drawn from the autoplayer's generator. Walls are steered around; when the player makes no headway
// for a while it takes a detour to one side.
class Pursuit {
public:
    struct Settings {
        float turnDeflection = 0.02f;  // stick deflection while turning in place (barely a step)
        float roamMin = 3.0f, roamMax = 7.0f;  // seconds on one roaming heading
        float stuckWindow = 1.5f;      // seconds over which headway is measured
        float stuckDistance = 0.75f;   // less headway than this counts as stuck
        float detourSeconds = 1.5f;
    };

    Pursuit() = default;
    explicit Pursuit(const Settings& settings) : settings_(settings) {}

    // Walks toward the place at `offset` (flat, from the player) `distance` away.
    void Toward(TacticsContext& context, const Vec3& offset, float distance);
    // Stands and turns to face along the flat `direction`; `error` is the degrees still to turn,
    // and within `tolerance` it stands still.
    void Face(TacticsContext& context, const Vec3& direction, float error, float tolerance);
    void Roam(TacticsContext& context);
    void Hold(TacticsContext& context);
    void Reset();

private:
    void Walk(TacticsContext& context, const Vec3& wanted, float ignoreBeyond, bool roaming);
    void CheckHeadway(TacticsContext& context);
    void Halt();

    Settings settings_;
    Vec3 roamHeading_;
    double roamUntil_ = -1;
    Vec3 detourHeading_;
    double detourUntil_ = -1;
    Vec3 checkPosition_;
    double checkTime_ = -1;
    bool walking_ = false;
};

}  // namespace ms
