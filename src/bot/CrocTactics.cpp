#include "bot/CrocTactics.h"

#include <algorithm>
#include <cmath>

#include "bot/BotHands.h"
#include "bot/BotView.h"
#include "bot/Steering.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"

namespace ms {
namespace {

// Degrees from the flat unit `facing` to the flat `direction`, positive to the right.
float BearingOf(const Vec3& facing, const Vec3& direction) {
    const float cross = facing.z * direction.x - facing.x * direction.z;
    return std::atan2(cross, Dot(facing, direction)) * kRad2Deg;
}

bool Shown(const Scene& scene, const std::string& path) {
    const GameObject* o = scene.FindByPath(path);
    return o && o->activeInHierarchy();
}

}  // namespace

bool CrocTactics::InCharge(const Scene& scene) const { return Shown(scene, settings_.panel); }

void CrocTactics::Reset() {
    Stick(0, 0);
    if (missilesHeld_) Input::SetButton(settings_.missileInput, false);
    missilesHeld_ = false;
    roamUntil_ = -1;
    checkTime_ = -1;
    backOffUntil_ = -1;
    nextPowerAt_ = 0;
}

void CrocTactics::Stick(float horizontal, float vertical) {
    Input::SetAxis("Horizontal", horizontal);
    Input::SetAxis("Vertical", vertical);
}

void CrocTactics::Act(TacticsContext& c) {
    const SeenEnemy* target = c.view.Nearest();
    bool guns = false, missiles = false;
    if (target) {
        int near = 0;
        for (const SeenEnemy& e : c.view.enemies) near += e.distance <= settings_.surroundRange;
        const Vec3 ahead = target->offset / std::max(target->distance, 0.1f);
        // The rounds fly straight out of the muzzles: only a clear way is worth the fire. The
        // enemy's own body is met a few units short of its middle, and close in it is all there is.
        const bool clear = target->distance <= settings_.closeRange ||
                           !c.steering.Blocked(c.view.centre, ahead, target->distance - settings_.bodyReach);
        const bool facing = std::fabs(target->bearing) <= settings_.fireCone;
        guns = clear && facing && target->distance <= settings_.gunRange;
        missiles = clear && facing && target->distance >= settings_.missileMin &&
                   target->distance <= settings_.missileRange;
        Drive(c, target->offset, target->distance, clear ? settings_.standOff : 0.0f);
        UsePowers(c, *target, near);
    } else {
        if (c.view.time >= roamUntil_) {
            const float r = c.rng.Range(-180.0f, 180.0f) * kDeg2Rad;
            roamHeading_ = {std::sin(r), 0, std::cos(r)};
            roamUntil_ = c.view.time + c.rng.Range(settings_.roamMin, settings_.roamMax);
        }
        Drive(c, roamHeading_, INFINITY, 0.0f);
    }
    c.hands.HoldFire(c.scene, Path(settings_.gunButton), guns);
    HoldMissiles(c.scene, missiles);
}

void CrocTactics::Drive(TacticsContext& c, const Vec3& wanted, float distance, float stopAt) {
    const Vec3 facing = c.view.Facing();
    if (c.view.time < backOffUntil_) {
        // Backing out of a wall, turning away from it.
        Stick(1.0f, -1.0f);
        return;
    }
    Vec3 heading = c.steering.Choose(c.view.centre, wanted, distance);
    if (heading.SqrLength() < 1e-6f) heading = -facing;  // boxed in: turn round
    // The wanted way itself when close: facing the enemy matters more than the free heading.
    const Vec3 aim = distance < 12.0f ? wanted : heading;
    const float bearing = BearingOf(facing, aim);
    const float turn = std::clamp(bearing / settings_.fullTurnAt, -1.0f, 1.0f);
    // Turning is slow: something close needs a narrow cone, or the croc circles it for ever.
    const float cone = settings_.driveCone * std::clamp(distance / settings_.wideConeFrom, 0.2f, 1.0f);
    const bool drive = std::fabs(bearing) <= cone && distance > stopAt;
    Stick(turn, drive ? 1.0f : 0.0f);
    if (StuckCheck(c, drive)) backOffUntil_ = c.view.time + settings_.backOffSeconds;
}

bool CrocTactics::StuckCheck(TacticsContext& c, bool driving) {
    if (!driving) {
        checkTime_ = -1;
        return false;
    }
    if (checkTime_ < 0) {
        checkTime_ = c.view.time;
        checkPosition_ = c.view.centre;
        return false;
    }
    if (c.view.time - checkTime_ < settings_.stuckWindow) return false;
    Vec3 moved = c.view.centre - checkPosition_;
    moved.y = 0;
    checkTime_ = c.view.time;
    checkPosition_ = c.view.centre;
    return moved.Length() < settings_.stuckDistance;
}

void CrocTactics::HoldMissiles(const Scene& scene, bool held) {
    // A finger rests on the missile button only while it is on screen.
    held = held && Shown(scene, Path(settings_.missileButton));
    if (held != missilesHeld_) Input::SetButton(settings_.missileInput, held);
    missilesHeld_ = held;
}

void CrocTactics::UsePowers(TacticsContext& c, const SeenEnemy& enemy, int near) {
    if (c.view.time < nextPowerAt_) return;
    bool tapped = false;
    if (near >= settings_.surroundCount) tapped = c.hands.Tap(c.scene, Path(settings_.sweepButton));
    if (!tapped && enemy.distance <= settings_.closeRange && std::fabs(enemy.bearing) <= settings_.closeCone) {
        // The flame first; the charge when the enemy is right at the jaws.
        const std::string& first = enemy.distance <= settings_.standOff ? settings_.chargeButton : settings_.flameButton;
        const std::string& second = &first == &settings_.chargeButton ? settings_.flameButton : settings_.chargeButton;
        tapped = c.hands.Tap(c.scene, Path(first)) || c.hands.Tap(c.scene, Path(second));
    }
    if (tapped) nextPowerAt_ = c.view.time + settings_.powerPause;
}

}  // namespace ms
