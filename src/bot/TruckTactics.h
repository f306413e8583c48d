#pragma once

#include <string>

#include "bot/FormTactics.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace ms {

class Button;
class Scene;
struct SeenEnemy;

// The monster truck: drives with the panel's pedals and steering buttons at the nearest enemy on the
// minimap and runs it over (the crush volume at the front does the damage: tanks and cars are what it
// is for), holds both guns while the enemy is in front, fires the truck gun and the missiles at it.
// With no enemy in view it drives on, turning away from walls. When it makes no headway while on
// the pedal (against a wall, a kerb it cannot take), it backs off on the brake and turns.
class TruckTactics : public FormTactics {
public:
    struct Settings {
        std::string panel = "/HUD/BikeControls";
        std::string accel = "AccelPedal";
        std::string brake = "BrakePedal";
        std::string left = "SteerLeft";
        std::string right = "SteerRight";
        std::string guns[2] = {"GunButton", "GunButton1"};
        std::string missile = "MissileButton";
        std::string truckGun = "TruckGunButton";
        float steerDeadband = 4.0f;   // degrees either side of the target where it drives straight
        float fireRange = 50.0f;
        float missileRange = 40.0f;
        float aimRadius = 1.5f;       // half the width of what it shoots at
        float maxCone = 10.0f;        // degrees either side of the facing, close in
        float probeStart = 3.6f;      // rays start past the truck's nose and its crush volume
        float wallProbe = 9.0f;       // a wall this close ahead is steered away from
        float stuckWindow = 1.5f;     // seconds over which headway is measured
        float stuckDistance = 1.0f;
        float backOffSeconds = 1.2f;
        float tapPause = 0.4f;        // seconds between taps of one button
        // An enemy further round than this is behind: the truck cannot turn on the spot, so it
        // backs up with the wheels turned away from it, which swings the nose toward it.
        float behindBearing = 110.0f;
        float turnBackSeconds = 1.6f;
        float turnOnSeconds = 2.0f;   // then forward on full lock before it backs up again
        // An enemy this near is against the bar or under the truck: a contact hurts only as it
        // starts, so back straight off and ram it again.
        float rerunDistance = 4.5f;
        float rerunSeconds = 1.3f;
        // The edge of the district, as the map shows it: the truck is held inside it, so it is a
        // wall like any other.
        float districtHalf = 145.0f;
    };

    TruckTactics() = default;
    explicit TruckTactics(Settings settings) : settings_(std::move(settings)) {}

    const char* Name() const override { return "truck"; }
    bool InCharge(const Scene& scene) const override;
    void Act(TacticsContext& context) override;
    void Reset() override;

private:
    // A button held down by a finger until let go; one that goes away lets go by itself. As under a
    // finger, the input a pedal or steering button holds (its InputButton) is held with it.
    struct Held {
        Ref<Button> button;
        std::string input;  // the input-layer button held, or empty
        void Set(const Scene& scene, const std::string& path, bool held);
        void LetGo();
    };

    void Drive(TacticsContext& context, const SeenEnemy* target);
    bool ClearShot(TacticsContext& context, const SeenEnemy& enemy) const;
    bool WallAhead(TacticsContext& context, float yawOffset, float length) const;
    void TapEvery(TacticsContext& context, const std::string& button, double& nextAt);
    std::string Path(const std::string& button) const { return settings_.panel + "/" + button; }
    void LetGo();

    Settings settings_;
    Held accel_, brake_, left_, right_;
    Held guns_[2];
    double nextMissileAt_ = 0;
    double nextTruckGunAt_ = 0;
    // Headway: where the truck was at the start of the window.
    Vec3 checkFrom_;
    double checkTime_ = -1;
    double backOffUntil_ = -1;
    double turnOnUntil_ = -1;
    int backOffSteer_ = 1;
};

}  // namespace ms
