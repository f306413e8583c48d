#pragma once

#include <string>

#include "bot/FormTactics.h"
#include "bot/Pursuit.h"

namespace ms {

// The robot on foot: closes in on the nearest enemy on the minimap, faces it, holds the guns while
// it is in front and in range with nothing in between, and uses the melee powers whose buttons are
// ready when the enemy is close.
class RobotTactics : public FormTactics {
public:
    struct Settings {
        std::string panel = "/HUD/RobotControls";
        std::string fireButton = "FireButton";
        std::string areaPowers[2] = {"StompButton", "CrouchButton"};  // hit all around
        std::string frontPowers[2] = {"KickButton", "WhackButton"};   // hit what is in front
        float standOff = 9.0f;     // walk until this close, then stand and shoot
        float fireRange = 28.0f;
        float fireCone = 8.0f;     // degrees either side of the facing
        float areaRange = 9.0f;
        float frontRange = 4.5f;
        float powerPause = 0.5f;   // seconds between two power taps
    };

    RobotTactics() = default;
    explicit RobotTactics(Settings settings) : settings_(std::move(settings)) {}

    const char* Name() const override { return "robot"; }
    bool InCharge(const Scene& scene) const override;
    void Act(TacticsContext& context) override;
    void Reset() override;

private:
    bool InSight(TacticsContext& context, const SeenEnemy& enemy) const;
    void UsePowers(TacticsContext& context, const SeenEnemy& enemy);
    std::string Path(const std::string& button) const { return settings_.panel + "/" + button; }

    Settings settings_;
    Pursuit pursuit_;
    double nextPowerAt_ = 0;
};

}  // namespace ms
