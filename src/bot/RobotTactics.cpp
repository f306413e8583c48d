#include "bot/RobotTactics.h"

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
    nextPowerAt_ = 0;
}

void RobotTactics::Act(TacticsContext& c) {
    const SeenEnemy* target = c.view.Nearest();
    pursuit_.Update(c, target, settings_.standOff);
    const bool fire = target && target->distance <= settings_.fireRange &&
                      std::fabs(target->bearing) <= settings_.fireCone && InSight(c, *target);
    c.hands.HoldFire(c.scene, Path(settings_.fireButton), fire);
    if (target) UsePowers(c, *target);
}

bool RobotTactics::InSight(TacticsContext& c, const SeenEnemy& enemy) const {
    // Buildings in between take the bullets; the enemy's own body is reached at about its distance.
    return !c.steering.Blocked(c.view.centre, enemy.offset / enemy.distance, enemy.distance - 2.5f);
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
