#include "bot/RobotTactics.h"

#include <algorithm>
#include <cmath>

#include "bot/BotHands.h"
#include "bot/BotView.h"
#include "bot/Steering.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace ms {

bool RobotTactics::InCharge(const Scene& scene) const {
    const GameObject* panel = scene.FindByPath(settings_.panel);
    return panel && panel->activeInHierarchy();
}

void RobotTactics::Reset() {
    pursuit_.Reset();
    sites_.Clear();
    areas_.Clear();
    hasTarget_ = false;
    aimingSince_ = 0;
    closeInUntil_ = -1;
    nextPowerAt_ = 0;
}

const SeenEnemy* RobotTactics::Choose(TacticsContext& c) {
    const BotView& view = c.view;
    const SeenEnemy* best = nullptr;
    const SeenEnemy* kept = nullptr;
    float bestScore = INFINITY, keptScore = INFINITY, keptGap = INFINITY;
    for (const SeenEnemy& e : view.enemies) {
        const float score = e.distance + (InSight(c, e) ? 0.0f : settings_.hiddenPenalty);
        if (score < bestScore) {
            bestScore = score;
            best = &e;
        }
        if (hasTarget_) {
            Vec3 d = view.centre + e.offset - targetAt_;
            d.y = 0;
            // The same enemy moves little between two looks.
            if (const float gap = d.Length(); gap < 3.0f && gap < keptGap) {
                keptGap = gap;
                kept = &e;
                keptScore = score;
            }
        }
    }
    const SeenEnemy* chosen = kept && bestScore >= settings_.switchRatio * keptScore ? kept : best;
    if (chosen != kept) {
        aimingSince_ = view.time;
        closeInUntil_ = -1;
    }
    hasTarget_ = chosen != nullptr;
    if (chosen) targetAt_ = view.centre + chosen->offset;
    return chosen;
}

float RobotTactics::AimBearing(float distance) const {
    return std::asin(std::min(settings_.gunOffset / std::max(distance, 0.1f), 1.0f)) * kRad2Deg;
}

float RobotTactics::Cone(float distance) const {
    const float cone = std::atan2(settings_.aimRadius, std::max(distance, 0.1f)) * kRad2Deg;
    return std::clamp(cone, 0.4f, settings_.maxCone);
}

void RobotTactics::Act(TacticsContext& c) {
    sites_.Observe(c.view);
    areas_.Observe(c.view);
    const SeenEnemy* target = Choose(c);
    bool fire = false;
    if (target) {
        const bool clear = InSight(c, *target);
        const float cone = Cone(target->distance);
        // Shooting this long without bringing it down means the rounds do not get there: close in.
        if (c.view.time - aimingSince_ > settings_.closeInAfter) {
            closeInUntil_ = c.view.time + settings_.closeInSeconds;
            aimingSince_ = closeInUntil_;
        }
        const bool closingIn = c.view.time < closeInUntil_ && target->distance > settings_.frontRange;
        if (clear && target->distance <= settings_.fireRange && !closingIn) {
            // Rounds fly straight out of each gun, and one that grazes the enemy's edge can pass
            // through it between two steps: the right gun is pointed at its middle.
            const float aim = AimBearing(target->distance);
            const float error = target->bearing - aim;
            const Vec3 wanted = Quat::AngleAxis(-aim, Vec3::Up()) * target->offset;
            pursuit_.Face(c, wanted, error, cone * 0.3f);
            fire = std::fabs(error) <= cone;
        } else {
            if (!closingIn) aimingSince_ = c.view.time;
            pursuit_.Toward(c, target->offset, target->distance);
            fire = clear && std::fabs(target->bearing) <= settings_.maxCone;
        }
    } else {
        Vec3 site, unseen;
        double seconds = 0;
        const bool known = sites_.Next(c.view, site, seconds);
        if (known && seconds <= settings_.worthWaiting) {
            GoOrWait(c, site);
        } else if (areas_.Next(c.view, unseen)) {
            GoOrWait(c, unseen);
        } else if (known) {
            GoOrWait(c, site);
        } else {
            pursuit_.Roam(c);
        }
    }
    c.hands.HoldFire(c.scene, Path(settings_.fireButton), fire);
    if (target) UsePowers(c, *target);
}

void RobotTactics::GoOrWait(TacticsContext& c, const Vec3& place) {
    Vec3 offset = place - c.view.centre;
    offset.y = 0;
    if (offset.Length() <= settings_.waitRadius) {
        pursuit_.Hold(c);
    } else {
        pursuit_.Toward(c, offset, offset.Length());
    }
}

bool RobotTactics::InSight(TacticsContext& c, const SeenEnemy& enemy) const {
    // Buildings in between take the bullets; the enemy's own body is reached at about its distance.
    // The rounds leave from the right gun, beside the body, so that is where the way must be clear,
    // a little either side too: a ray that grazes a corner misses it, a round does not.
    if (enemy.distance <= 2.5f) return true;
    const Vec3 ahead = enemy.offset / enemy.distance;
    const Vec3 right = Cross(Vec3::Up(), ahead);
    // Pressed against a wall, the gun itself is in it (and a ray from inside sees nothing).
    if (c.steering.Blocked(c.view.centre, right, settings_.gunOffset + 0.6f)) return false;
    for (const float side : {-0.3f, 0.3f}) {
        const Vec3 gun = c.view.centre + right * (settings_.gunOffset + side);
        Vec3 path = c.view.centre + enemy.offset - gun;
        path.y = 0;
        const float length = path.Length();
        if (c.steering.Blocked(gun, path / length, length - 2.5f)) return false;
    }
    return true;
}

void RobotTactics::UsePowers(TacticsContext& c, const SeenEnemy& enemy) {
    if (c.view.time < nextPowerAt_) return;
    auto tapFirst = [&](const std::string (&buttons)[2]) {
        for (const std::string& b : buttons) {
            if (c.hands.Tap(c.scene, Path(b))) return true;
        }
        return false;
    };
    bool tapped = false;
    if (enemy.distance <= settings_.areaRange) tapped = tapFirst(settings_.areaPowers);
    if (!tapped && enemy.distance <= settings_.frontRange && std::fabs(enemy.bearing) <= 30.0f) {
        tapped = tapFirst(settings_.frontPowers);
    }
    if (tapped) nextPowerAt_ = c.view.time + settings_.powerPause;
}

}  // namespace ms
