#pragma once

#include <string>

#include "bot/AreaMemory.h"
#include "bot/FormTactics.h"
#include "bot/Pursuit.h"
#include "bot/SiteMemory.h"

namespace ms {

struct SeenEnemy;

// The robot on foot: picks an enemy on the minimap (the one it is after, unless another is much
// handier), walks until it has a clear shot, stands, aims and holds the guns while the enemy is in
// front, and uses the melee powers whose buttons are ready when the enemy is close. With no enemy
// in view it heads for the place where one will be back soonest, or looks over ground not seen yet.
class RobotTactics : public FormTactics {
public:
    struct Settings {
        std::string panel = "/HUD/RobotControls";
        std::string fireButton = "FireButton";
        std::string areaPowers[2] = {"StompButton", "CrouchButton"};  // hit all around
        std::string frontPowers[2] = {"KickButton", "WhackButton"};   // hit what is in front
        float fireRange = 55.0f;   // a clear shot this close is taken standing (further off, walking)
        float aimRadius = 0.5f;    // how far off the enemy's middle a shot surely still hits it
        float gunOffset = 0.75f;   // the right gun's distance from the middle of the body
        float maxCone = 8.0f;      // degrees either side of the facing, close in
        float hiddenPenalty = 25.0f;  // an enemy behind a wall counts as this much further away
        float switchRatio = 0.6f;  // another enemy must be this much handier to change target
        float closeInAfter = 8.0f;    // seconds of shooting one enemy that did not bring it down
        float closeInSeconds = 3.0f;  // then walk at it this long before standing again
        float areaRange = 9.0f;
        float frontRange = 4.5f;
        float powerPause = 0.5f;   // seconds between two power taps
        float waitRadius = 10.0f;  // at a remembered place this close, wait instead of walking
        float worthWaiting = 10.0f;  // seconds: a known place sooner than this beats looking round
    };

    RobotTactics() = default;
    explicit RobotTactics(Settings settings) : settings_(std::move(settings)) {}

    const char* Name() const override { return "robot"; }
    bool InCharge(const Scene& scene) const override;
    void Act(TacticsContext& context) override;
    void Reset() override;

private:
    const SeenEnemy* Choose(TacticsContext& context);
    void GoOrWait(TacticsContext& context, const Vec3& place);
    bool InSight(TacticsContext& context, const SeenEnemy& enemy) const;
    // Degrees to the right of the facing an enemy at `distance` stands when the right gun points at it.
    float AimBearing(float distance) const;
    float Cone(float distance) const;
    void UsePowers(TacticsContext& context, const SeenEnemy& enemy);
    std::string Path(const std::string& button) const { return settings_.panel + "/" + button; }

    Settings settings_;
    Pursuit pursuit_;
    SiteMemory sites_;
    AreaMemory areas_;
    Vec3 targetAt_;  // where the chosen enemy was last seen, in the world
    bool hasTarget_ = false;
    double aimingSince_ = 0;    // standing and shooting at the target since
    double closeInUntil_ = -1;
    double nextPowerAt_ = 0;
};

}  // namespace ms
