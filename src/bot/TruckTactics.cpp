/*
 * Drives the truck and fires its weapons by holding and tapping on-screen buttons. Each call of
 * Act steers first, then holds the guns and taps the other weapons if the nearest enemy is in the
 * aiming cone with a clear line. Drive works through timers kept between calls: while
 * backOffUntil_ lies ahead the truck reverses, and being stuck, too close or facing away from the
 * enemy all set that same timer.
 */
#include "bot/TruckTactics.h"

#include <algorithm>
#include <cmath>

#include "bot/BotHands.h"
#include "bot/BotView.h"
#include "bot/Perception.h"
#include "bot/Steering.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/view/InputButton.h"

namespace ms {

// Presses the button and, where it carries an enabled InputButton, also sets the named input, so
// both have to be lifted together.
void TruckTactics::Held::Set(const Scene& scene, const std::string& path, bool held) {
    Button* pressed = button.Get();
    if (held) {
        if (pressed && pressed->IsPressed()) return;
        // Clears what is left of an earlier hold first: the button may already be up or gone while
        // its input is still set.
        LetGo();
        if (Button* b = Perception::PressableButton(scene, path)) {
            b->Press();
            button = b;
            if (const InputButton* i = b->gameObject().GetComponent<InputButton>(); i && i->IsActiveAndEnabled()) {
                input = i->buttonName;
                Input::SetButton(input, true);
            }
        }
    } else {
        LetGo();
    }
}

void TruckTactics::Held::LetGo() {
    if (Button* b = button.Get(); b && b->IsPressed()) b->Release();
    button = nullptr;
    // The name was stored at the press, so the input can be lifted even if the button no longer
    // exists.
    if (!input.empty()) Input::SetButton(input, false);
    input.clear();
}

bool TruckTactics::InCharge(const Scene& scene) const {
    const GameObject* panel = scene.FindByPath(settings_.panel);
    return panel && panel->activeInHierarchy();
}

void TruckTactics::LetGo() {
    for (Held* h : {&accel_, &brake_, &left_, &right_, &guns_[0], &guns_[1]}) h->LetGo();
}

void TruckTactics::Reset() {
    LetGo();
    nextMissileAt_ = nextTruckGunAt_ = 0;
    // A negative time makes the next Drive open a fresh headway window from where the truck then
    // stands.
    checkTime_ = -1;
    backOffUntil_ = turnOnUntil_ = -1;
}

void TruckTactics::Act(TacticsContext& c) {
    const SeenEnemy* target = c.view.Nearest();
    Drive(c, target);

    bool shoot = false;
    if (target && target->distance <= settings_.fireRange) {
        // The cone narrows with distance as the target fills a smaller angle, but stays between 1
        // degree and maxCone.
        const float cone = std::clamp(std::atan2(settings_.aimRadius, std::max(target->distance, 0.1f)) * kRad2Deg,
                                      1.0f, settings_.maxCone);
        shoot = std::fabs(target->bearing) <= cone && ClearShot(c, *target);
    }
    // Both guns are held and let go together: letting go of either stops both.
    for (int i = 0; i < 2; ++i) guns_[i].Set(c.scene, Path(settings_.guns[i]), shoot);
    if (shoot) {
        TapEvery(c, settings_.truckGun, nextTruckGunAt_);
        if (target->distance <= settings_.missileRange) TapEvery(c, settings_.missile, nextMissileAt_);
    }
}

void TruckTactics::TapEvery(TacticsContext& c, const std::string& button, double& nextAt) {
    if (c.view.time < nextAt) return;
    // The wait begins only after a tap that went through; a refused one is repeated on the next
    // call.
    if (c.hands.Tap(c.scene, Path(button))) nextAt = c.view.time + settings_.tapPause;
}

void TruckTactics::Drive(TacticsContext& c, const SeenEnemy* target) {
    const BotView& view = c.view;
    // Headway while on the pedal: none means a wall or a kerb is in the way.
    if (checkTime_ < 0 || view.time < backOffUntil_) {
        // During a back-off the window's start is moved along on each call, so headway is measured
        // only from when the truck drives forward again.
        checkFrom_ = view.centre;
        checkTime_ = view.time;
    } else if (view.time - checkTime_ >= settings_.stuckWindow) {
        Vec3 moved = view.centre - checkFrom_;
        moved.y = 0;
        if (moved.Length() < settings_.stuckDistance) {
            backOffUntil_ = view.time + settings_.backOffSeconds;
            // The side is picked at random, so a truck that gets stuck again at the same spot can
            // come out of it differently.
            backOffSteer_ = c.rng.Range(0.0f, 1.0f) < 0.5f ? -1 : 1;
        }
        checkFrom_ = view.centre;
        checkTime_ = view.time;
    }

    // Too close to run the target down again: back straight off to gain room. Clearing
    // turnOnUntil_ allows a turn-back right after, should the enemy then be behind.
    if (target && target->distance < settings_.rerunDistance && view.time >= backOffUntil_) {
        backOffUntil_ = view.time + settings_.rerunSeconds;
        turnOnUntil_ = -1;
        backOffSteer_ = 0;
    }
    // An enemy behind: back up turning away from it, then drive on toward it on full lock.
    if (target && std::fabs(target->bearing) > settings_.behindBearing && view.time >= backOffUntil_ &&
        view.time >= turnOnUntil_) {
        backOffUntil_ = view.time + settings_.turnBackSeconds;
        // The drive forward gets its own time after the reverse; without it an enemy still behind
        // would set off another reverse at once and the truck would never come round.
        turnOnUntil_ = backOffUntil_ + settings_.turnOnSeconds;
        // For a bearing of 120, to the right, the wheels go left in reverse, which swings the nose
        // right; afterwards the forward steering turns right as well.
        backOffSteer_ = target->bearing > 0 ? -1 : 1;
    }

    int steer = 0;  // -1 left, 1 right
    bool forward = true;
    if (view.time < backOffUntil_) {
        // Reversing: the wheels turned one way swing the nose the other.
        forward = false;
        steer = backOffSteer_;
    } else {
        float probe = settings_.wallProbe;
        if (target) {
            if (target->bearing > settings_.steerDeadband) steer = 1;
            if (target->bearing < -settings_.steerDeadband) steer = -1;
            // The target itself is what it means to run into.
            if (std::fabs(target->bearing) < 45.0f) probe = std::min(probe, target->distance - settings_.probeStart - 2.0f);
        }
        // A wall ahead: turn to the freer side.
        if (probe > 0.0f && WallAhead(c, 0.0f, probe)) {
            const bool leftFree = !WallAhead(c, -35.0f, probe);
            const bool rightFree = !WallAhead(c, 35.0f, probe);
            // A turn already wanted is kept if its side is free. With steer at -1 and the left
            // blocked, a free right gives 1; with both blocked the last back-off side is used,
            // which is 0 after a straight one.
            if (steer == 0 || (steer < 0 && !leftFree) || (steer > 0 && !rightFree)) {
                steer = rightFree ? 1 : (leftFree ? -1 : backOffSteer_);
            }
        }
    }
    // All four pedals and arrows are set on each call, so the opposite one is released as soon as
    // the choice flips.
    accel_.Set(c.scene, Path(settings_.accel), forward);
    brake_.Set(c.scene, Path(settings_.brake), !forward);
    left_.Set(c.scene, Path(settings_.left), steer < 0);
    right_.Set(c.scene, Path(settings_.right), steer > 0);
}

bool TruckTactics::WallAhead(TacticsContext& c, float yawOffset, float length) const {
    const Vec3 dir = Quat::AngleAxis(yawOffset, Vec3::Up()) * c.view.Facing();
    const Vec3 from = c.view.centre + dir * settings_.probeStart;
    const Vec3 to = from + dir * length;
    const float edge = settings_.districtHalf;
    // The district is a square centred on the origin, and a probe ending outside it counts as a
    // wall even where no body stands.
    if (std::fabs(to.x) > edge || std::fabs(to.z) > edge) return true;
    return c.steering.Blocked(from, dir, length);
}

bool TruckTactics::ClearShot(TacticsContext& c, const SeenEnemy& enemy) const {
    if (enemy.distance <= settings_.probeStart + 2.0f) return true;
    const Vec3 dir = enemy.offset / enemy.distance;
    // Starting probeStart out and ending 2.5 short keeps the ray off the target's own body; nearer
    // than the check above there is no useful length left to probe.
    return !c.steering.Blocked(c.view.centre + dir * settings_.probeStart, dir,
                               enemy.distance - settings_.probeStart - 2.5f);
}

}  // namespace ms
