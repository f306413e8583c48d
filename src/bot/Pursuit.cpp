/*
 * Turns a wish to walk, face, roam or stand into stick commands. Toward and Roam both pass through
 * Walk, which measures headway, lets a running detour replace the goal and has the steering choose
 * the heading. Face and Hold drop the headway mark, so time spent standing never counts as being
 * stuck.
 */
#include "bot/Pursuit.h"

#include <cmath>

#include "bot/BotHands.h"
#include "bot/BotView.h"
#include "bot/FormTactics.h"
#include "bot/Steering.h"
#include "platform/core/Random.h"

namespace ms {
namespace {

Vec3 Heading(float degrees) {
    const float r = degrees * kDeg2Rad;
    return {std::sin(r), 0, std::cos(r)};
}

}  // namespace

void Pursuit::Reset() {
    roamUntil_ = -1;
    detourUntil_ = -1;
    Halt();
}

void Pursuit::Halt() {
    walking_ = false;
    checkTime_ = -1;
}

void Pursuit::Hold(TacticsContext& c) {
    Halt();
    c.hands.Stop();
}

void Pursuit::Face(TacticsContext& c, const Vec3& direction, float error, float tolerance) {
    Halt();
    if (std::fabs(error) <= tolerance || direction.SqrLength() < 1e-8f) {
        c.hands.Stop();
        return;
    }
    // A light push the wanted way turns the walker round on the spot.
    c.hands.Move(direction.Normalized() * settings_.turnDeflection, c.view.cameraForward);
}

void Pursuit::Toward(TacticsContext& c, const Vec3& offset, float distance) {
    // The limit ends one unit short of the place: 9 for a place 10 away.
    Walk(c, offset, distance - 1.0f, false);
}

void Pursuit::Roam(TacticsContext& c) {
    if (c.view.time >= roamUntil_) {
        roamHeading_ = Heading(c.rng.Range(-180.0f, 180.0f));
        roamUntil_ = c.view.time + c.rng.Range(settings_.roamMin, settings_.roamMax);
    }
    Walk(c, roamHeading_, INFINITY, true);
}

void Pursuit::Walk(TacticsContext& c, const Vec3& wanted, float ignoreBeyond, bool roaming) {
    // Comes first, so that a detour begun here already steers this frame.
    CheckHeadway(c);
    const Vec3 goal = c.view.time < detourUntil_ ? detourHeading_ : wanted;
    const Vec3 heading = c.steering.Choose(c.view.centre, goal, ignoreBeyond);
    if (heading.SqrLength() == 0) {
        c.hands.Stop();
        return;
    }
    c.hands.Move(heading, c.view.cameraForward);
    // A roam heading that runs into a wall is given up for the one the steering found.
    if (roaming && c.view.time >= detourUntil_) roamHeading_ = heading;
}

void Pursuit::CheckHeadway(TacticsContext& c) {
    const BotView& view = c.view;
    // After a halt the first call only sets the mark; judging starts a full window later.
    if (!walking_ || checkTime_ < 0) {
        walking_ = true;
        checkTime_ = view.time;
        checkPosition_ = view.centre;
        return;
    }
    if (view.time - checkTime_ < settings_.stuckWindow) return;
    Vec3 moved = view.centre - checkPosition_;
    moved.y = 0;
    // While a detour runs, poor headway does not start another.
    if (moved.Length() < settings_.stuckDistance && view.time >= detourUntil_) {
        const float side = c.rng.Value() < 0.5f ? -1.0f : 1.0f;
        const float turn = side * c.rng.Range(90.0f, 150.0f);
        // The turn is 90 to 150 degrees off the facing, so sideways or partly back: facing 30 with
        // a turn of -120 heads for -90, along -x.
        detourHeading_ = Heading(view.facingYaw + turn);
        detourUntil_ = view.time + settings_.detourSeconds;
        c.steering.PreferSide(side > 0 ? 1 : -1);
    }
    checkTime_ = view.time;
    checkPosition_ = view.centre;
}

}  // namespace ms
