#pragma once

#include <string>

#include "bot/FormTactics.h"
#include "platform/core/Math.h"

namespace ms {

struct SeenEnemy;

// The croc, steered as a tank: the stick's x turns it, its y drives it. It heads for the nearest
// enemy on the minimap around walls, holds the guns while the enemy is in front and in range and
// the missiles while it is further off, breathes fire or charges when the enemy is close in front,
// and sweeps when enemies close in from more than one side. With no enemy in view it roams.
class CrocTactics : public FormTactics {
public:
    struct Settings {
        std::string panel = "/HUD/CrocControls";
        std::string gunButton = "GunButton";
        std::string missileButton = "MissileButton";
        std::string sweepButton = "SweepButton";
        std::string flameButton = "FlameButton";
        std::string chargeButton = "ChargeButton";
        std::string missileInput = "FireMissile";
        float gunRange = 45.0f;
        float missileMin = 12.0f;   // closer than this the blast is wasted on the flame and the charge
        float missileRange = 60.0f;
        float fireCone = 6.0f;      // degrees either side of the facing
        float closeRange = 8.0f;    // flame and charge
        float closeCone = 20.0f;
        float standOff = 6.0f;      // drives no nearer than this
        float surroundRange = 9.0f;
        int surroundCount = 2;      // this many enemies within surroundRange call for the sweep
        float fullTurnAt = 8.0f;    // degrees off at which the stick is pushed all the way
        float driveCone = 35.0f;    // drives forward only while the heading is this close ...
        float wideConeFrom = 25.0f; // ... for a goal this far off; nearer, the cone narrows
        float bodyReach = 4.0f;     // a shot meets an enemy's body this much short of its middle
        float powerPause = 2.8f;    // seconds between two power taps: a flame runs this long
        float roamMin = 4.0f, roamMax = 8.0f;
        float stuckWindow = 1.5f, stuckDistance = 0.75f, backOffSeconds = 1.2f;
    };

    CrocTactics() = default;
    explicit CrocTactics(Settings settings) : settings_(std::move(settings)) {}

    const char* Name() const override { return "croc"; }
    bool InCharge(const Scene& scene) const override;
    void Act(TacticsContext& context) override;
    void Reset() override;

private:
    // Turns toward the flat world direction `wanted` (around walls) and drives when facing it and
    // further than `stopAt`.
    void Drive(TacticsContext& context, const Vec3& wanted, float distance, float stopAt);
    void Stick(float horizontal, float vertical);
    bool StuckCheck(TacticsContext& context, bool driving);
    void HoldMissiles(const Scene& scene, bool held);
    void UsePowers(TacticsContext& context, const SeenEnemy& enemy, int near);
    std::string Path(const std::string& button) const { return settings_.panel + "/" + button; }

    Settings settings_;
    bool missilesHeld_ = false;
    Vec3 roamHeading_{0, 0, 1};
    double roamUntil_ = -1;
    Vec3 checkPosition_;
    double checkTime_ = -1;
    double backOffUntil_ = -1;
    double nextPowerAt_ = 0;
};

}  // namespace ms
