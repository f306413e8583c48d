#pragma once

#include <string>

#include "bot/AreaMemory.h"
#include "bot/FormTactics.h"
#include "bot/SiteMemory.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace ms {

class Button;
class Scene;
struct SeenEnemy;

// The winged tiger, on the croc panel. On the ground it steers like a tank (the stick turns it and
// drives it along its facing), so it turns toward the enemy first and runs only once roughly facing
// it; it holds both guns while the enemy is in front and in sight, fires the missile pair, punches
// what is at its paws and leaps at an enemy straight ahead when the way beyond is open. When no enemy
// is within reach (too far, or hidden behind buildings and no nearer for a while) it takes off.
//
// In flight it climbs over whatever is ahead, turns and flies toward the enemy (or, with none on the
// map, toward the place where one is likeliest), fires the flight missile when its downward line
// meets the enemy, and comes down near it to land on a street. A flight that goes on too long, or
// that makes no headway, ends at the first street below: it never stays in the air.
class TigerTactics : public FormTactics {
public:
    struct Settings {
        std::string panel = "/HUD/CrocControls";
        std::string groundButtons = "TigerButtons";  // shown while the tiger is on the ground
        std::string guns[2] = {"TigerButtons/GunButton", "TigerButtons/Gun2Button"};
        std::string missile = "TigerButtons/MissileButton";
        std::string punches[2] = {"TigerButtons/RightPawButton", "TigerButtons/LeftPawButton"};
        std::string leap = "TigerButtons/LeapButton";
        std::string takeOff = "TakeOffButton";
        std::string land = "LandButton";
        // Input-layer buttons under the flight panel's rise, fall and missile areas.
        std::string riseInput = "Rise", fallInput = "Fall", flightMissileInput = "FireMissile";
        std::string riseButton = "RiseButton", fallButton = "FallButton", flightMissileButton = "FlightMissileButton";

        // On the ground.
        float fireRange = 45.0f;
        float aimRadius = 1.2f;      // half the width of what it shoots at
        float maxCone = 8.0f;        // degrees either side of the facing, close in
        float standRange = 22.0f;    // in sight and this near it stands and shoots instead of running
        float punchRange = 3.8f;
        float punchPause = 1.3f;     // a punch freezes the tiger until 0.5 s after its impact
        float leapMin = 8.0f, leapMax = 25.0f;
        float leapClear = 100.0f;    // the leap carries it this far, through whatever is there
        float leapPause = 6.0f;
        float tapPause = 0.5f;
        float turnGain = 1.0f / 25.0f;  // stick sideways per degree off the wanted heading
        float stuckWindow = 1.5f, stuckDistance = 1.0f, backOffSeconds = 1.0f;
        // Reach: beyond this, or hidden and no nearer for `reachPatience`, it flies.
        float reachRange = 55.0f;
        float reachPatience = 8.0f;
        float searchPatience = 6.0f;  // seconds with no enemy on the map before flying to look
        float landedPause = 4.0f;     // seconds on the ground before it takes off again

        // In flight.
        float probeAhead = 22.0f;    // a wall this near ahead is climbed over first
        float bodyReach = 2.2f;      // rays start past its own box
        float landRange = 14.0f;     // this near the enemy it comes down
        float landAltitude = 3.6f;   // above the street: low enough to land (the flight floor is 3)
        float streetHeight = 0.6f;   // ground below lower than this is a street, not a roof
        float cruiseAbove = 6.0f;    // climbs to this above the ground when it has nowhere to be
        float muzzlePitch = 8.0f;    // degrees below level the flight missile leaves at
        float muzzleDrop = 0.6f;     // the muzzle's height above the body's origin
        float missileTolerance = 8.0f;
        float flightPatience = 45.0f;  // a flight longer than this comes down at the next street
        float headwayWindow = 6.0f, headwayDistance = 4.0f;
    };

    TigerTactics() = default;
    explicit TigerTactics(Settings settings) : settings_(std::move(settings)) {}

    const char* Name() const override { return "tiger"; }
    bool InCharge(const Scene& scene) const override;
    void Act(TacticsContext& context) override;
    void Reset() override;

    // True while the landing button is shown: the tiger is in the air.
    bool Flying(const Scene& scene) const;

private:
    // A button held down by a finger until let go; one that goes away lets go by itself.
    struct Held {
        Ref<Button> button;
        void Set(const Scene& scene, const std::string& path, bool held);
    };

    void Ground(TacticsContext& context);
    void Flight(TacticsContext& context);
    // The stick for driving toward the flat `direction`: turns first, runs once facing it.
    void Drive(TacticsContext& context, const Vec3& direction, bool run);
    bool InSight(TacticsContext& context, const SeenEnemy& enemy) const;
    bool Ahead(TacticsContext& context, float height, float length) const;
    // Height of what is under the tiger; false with nothing there.
    bool GroundBelow(const TacticsContext& context, float* y) const;
    bool TapEvery(TacticsContext& context, const std::string& button, double& nextAt, float pause);
    // Holds or lets go of an on-screen input button while it is shown.
    void HoldInput(const Scene& scene, const std::string& button, const std::string& input, bool held, bool& state);
    void LetGo();
    std::string Path(const std::string& button) const { return settings_.panel + "/" + button; }

    Settings settings_;
    SiteMemory sites_;
    AreaMemory areas_;
    Held guns_[2];
    bool rise_ = false, fall_ = false, flightMissile_ = false;
    bool wasFlying_ = false;
    double modeSince_ = -1;      // on the ground, or in the air, since
    double nextTapAt_ = 0, nextPunchAt_ = 0, nextLeapAt_ = 0, nextMissileAt_ = 0, nextTakeOffAt_ = 0;
    int nextPaw_ = 0;
    // Reach on the ground: when an enemy was last within reach, and the hidden one's best distance.
    double reachableAt_ = 0;
    double enemySeenAt_ = 0;
    // Headway: on the ground over a short window, in the air over a long one.
    Vec3 checkFrom_;
    double checkTime_ = -1;
    double backOffUntil_ = -1;
    bool descending_ = false;    // in the air: on its way down to land
    Vec3 home_;                  // where it took off
    Vec3 stallAt_;               // in the air: where it was at the start of the short headway window
    double stallFrom_ = 0;
    bool lastForward_ = false;
};

}  // namespace ms
