// The autoplayer in the winged tiger, on a real level: put down in a corner of the district, far from
// every enemy, it changes into the croc, takes off, flies to an enemy, lands near it and fights.

#include <gtest/gtest.h>

#include <cmath>

#include "BotFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physicscomp/CharacterController.h"
#include "platform/ui/Button.h"
#include "ui/UIManager.h"

namespace ms::test {
namespace {

bool Flying(const Scene& scene) { return Read(scene, "/FlightHorse.HelicopterController.enabled") != 0; }
bool TigerInPlay(const Scene& scene) { return Read(scene, "/FlightHorse.active") != 0; }

// Flat distance from the tiger to the nearest live enemy on the minimap.
float NearestEnemy(const Scene& scene) {
    const Vec3 at = scene.FindByPath("/FlightHorse")->transform().position();
    float best = INFINITY;
    for (const auto& o : scene.Objects()) {
        if (!o->activeInHierarchy() || o->IsPendingRemoval() || !o->CompareTag("Enemy")) continue;
        Vec3 d = o->transform().position() - at;
        d.y = 0;
        best = std::min(best, d.Length());
    }
    return best;
}

struct FarCorner : BotSession {
    FarCorner() : BotSession(1, 1) {
        EXPECT_GT(Until(60, [&] { return Read(scene(), "Timer.stop") == 0; }), 0) << "the level never started";
        // The robot, carried off to the far corner: no enemy is on its map there.
        GameObject* robot = session->engine().ActiveScene()->FindByPath("/Robot");
        auto* mover = robot->GetComponent<CharacterController>();
        mover->SetEnabled(false);
        robot->transform().SetPosition({-140, 0, 140});
        mover->SetEnabled(true);
    }
};

TEST(TigerFlight, TakesOffFliesToAFarEnemyLandsBesideItAndFights) {
    FarCorner run;
    const Scene& scene = run.scene();
    ASSERT_GT(run.Until(60, [&] { return Flying(scene); }), 0) << "never took off";
    const float farAtTakeOff = NearestEnemy(scene);

    ASSERT_GT(run.Until(60, [&] { return !Flying(scene); }), 0) << "never landed";
    ASSERT_TRUE(TigerInPlay(scene));
    EXPECT_STREQ(run.bot->ActiveTactics(), "tiger");
    const float nearAtLanding = NearestEnemy(scene);
    EXPECT_LT(nearAtLanding, 30.0f) << "landed " << nearAtLanding << " from the nearest enemy";
    EXPECT_LT(nearAtLanding, farAtTakeOff);
    // It came down on a street, standing on the ground.
    EXPECT_LT(scene.FindByPath("/FlightHorse")->transform().position().y, 1.0f);

    const double kills = Read(scene, "UIManager.killCount");
    bool gunsHeld = false;
    EXPECT_GT(run.Until(30, [&] {
        gunsHeld = gunsHeld || scene.FindByPath("/HUD/CrocControls/TigerButtons/GunButton")->GetComponent<Button>()->IsPressed();
        return Read(scene, "UIManager.killCount") > kills;
    }), 0) << "no kill in 30 s on the ground";
    EXPECT_TRUE(gunsHeld);
}

TEST(TigerFlight, EveryFlightEndsOnTheGround) {
    FarCorner run;
    const Scene& scene = run.scene();
    int flights = 0;
    double longest = 0, since = 0;
    bool was = false;
    run.Until(240, [&] {
        const bool now = Flying(scene);
        const double t = Read(scene, "Time.time");
        if (now && !was) {
            ++flights;
            since = t;
        }
        if (now) longest = std::max(longest, t - since);
        was = now;
        const UIManager* ui = UIManager::instance.Get();
        return ui && (ui->levelWon || ui->levelLost);
    });
    EXPECT_GE(flights, 1);
    EXPECT_LT(longest, 60.0) << "stayed in the air " << longest << " s";
}

}  // namespace
}  // namespace ms::test
