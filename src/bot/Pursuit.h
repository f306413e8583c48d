#pragma once

#include "platform/core/Math.h"

namespace ms {

struct SeenEnemy;
struct TacticsContext;

// Getting about on foot: walks toward a target until `standOff`, then turns in place to face it;
// with no target it roams on headings drawn from the autoplayer's generator. Walls are steered
// around; when the player makes no headway for a while it takes a detour to one side.
class Pursuit {
public:
    struct Settings {
        float turnDeflection = 0.08f;  // stick deflection while turning in place
        float faceTolerance = 4.0f;    // degrees: facing closer than this needs no turn
        float roamMin = 3.0f, roamMax = 7.0f;  // seconds on one roaming heading
        float stuckWindow = 1.5f;      // seconds over which headway is measured
        float stuckDistance = 0.75f;   // less headway than this counts as stuck
        float detourSeconds = 1.5f;
    };

    Pursuit() = default;
    explicit Pursuit(const Settings& settings) : settings_(settings) {}

    void Update(TacticsContext& context, const SeenEnemy* target, float standOff);
    void Reset();

private:
    void Walk(TacticsContext& context, const Vec3& wanted, float ignoreBeyond, bool roaming);
    void CheckHeadway(TacticsContext& context);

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
