#include <gtest/gtest.h>

#include <memory>

#include "BotFixture.h"
#include "app/GameSession.h"
#include "bot/Autoplayer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Template.h"
#include "platform/core/Log.h"
#include "platform/physicscomp/Collider.h"
#include "platform/physicscomp/Physics.h"
#include "platform/scenario/ValuePath.h"
#include "enemies/EnemyTank.h"
#include "platform/standins/VehicleController.h"
#include "ui/UIManager.h"

namespace ms::test {
namespace {

bool Decided() {
    const UIManager* ui = UIManager::instance.Get();
    return ui && (ui->levelWon || ui->levelLost);
}

TEST(BotLevelRun, ConfirmsTheStoryAndObjectiveScreensAndStartsTheLevel) {
    BotSession run(1, 1);  // a fresh store: the first start shows the story box
    ASSERT_GT(run.Until(5, [&] { return Read(run.scene(), "/HUD/StoryBox.activeInHierarchy") != 0; }), 0);
    // Level time only starts running once both screens are confirmed and the intro has played.
    const long long started = run.Until(60, [&] { return Read(run.scene(), "Timer.stop") == 0; });
    ASSERT_GT(started, 0) << "the level never started";
    EXPECT_EQ(run.bot->ConfirmTaps(), 2);
    EXPECT_EQ(Read(run.scene(), "/HUD/StoryBox/ObjectiveScreen.active"), 0);
    const double timeLeft = Read(run.scene(), "Timer.timeLeft");
    run.Until(3, [] { return false; });
    EXPECT_LT(Read(run.scene(), "Timer.timeLeft"), timeLeft - 2.5);
    // The robot, or the truck when a tank stands in front at the start (once the change is over).
    run.Until(15, [&] { return std::string(run.bot->ActiveTactics()) != "none"; });
    const std::string tactics = run.bot->ActiveTactics();
    EXPECT_TRUE(tactics == "robot" || tactics == "truck") << tactics;
}

TEST(BotLevelRun, SameSeedGivesTheSameReport) {
    nlohmann::json a = RunBotLevel(1, 7);
    nlohmann::json b = RunBotLevel(1, 7);
    ASSERT_TRUE(a.is_object() && b.is_object());
    EXPECT_NE(a["result"], "none");
    for (auto* r : {&a, &b}) {
        r->erase("wallSeconds");
        r->erase("simSpeed");
    }
    EXPECT_EQ(a, b);
}

TEST(BotLevelRun, ProgramEndsTwoSecondsOfFrameTimeAfterTheResult) {
    const nlohmann::json report = RunBotLevel(1, 3);
    ASSERT_TRUE(report.is_object());
    ASSERT_NE(report["result"], "none");
    // The same game frame by frame finds the frame that showed the result.
    BotSession run(1, 3);
    const long long resultFrame = run.Until(600, Decided);
    ASSERT_GT(resultFrame, 0);
    EXPECT_EQ(report["frames"].get<long long>(), resultFrame + 120);
}

// The streets run clear from wall to wall. A building that reaches across one makes dead ends that
// a walker steering by what is in front of it cannot leave, with enemies beyond out of its reach.
TEST(BotLevelRun, EveryStreetOfTheCityIsOpenFromWallToWall) {
    BotSession run(1, 1);
    run.Until(0.1, [] { return false; });  // no enemies yet: the story screen is still up
    auto isPlayer = [](const GameObject& o) {
        for (const Transform* t = &o.transform(); t; t = t->parent()) {
            if (t->gameObject().CompareTag("Player") || t->gameObject().CompareTag("TrafficCar")) return true;
        }
        return false;
    };
    for (const float line : {-144.0f, -96.0f, -48.0f, 0.0f, 48.0f, 96.0f, 144.0f}) {
        for (const bool northward : {true, false}) {
            const Vec3 direction = northward ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
            Vec3 at = northward ? Vec3{line, 1, -149} : Vec3{-149, 1, line};
            float left = 298;
            ColliderHit hit;
            // The player and the traffic may stand in a street; look on past them.
            while (left > 0 && Physics::Raycast(at, direction, left, &hit, kAllLayers, false) &&
                   isPlayer(hit.collider->gameObject())) {
                at = hit.point + direction * 3.0f;
                left -= hit.distance + 3.0f;
            }
            EXPECT_TRUE(left <= 0 || !Physics::Raycast(at, direction, left, &hit, kAllLayers, false))
                << (northward ? "x = " : "z = ") << line << " is blocked by '" << hit.collider->gameObject().name()
                << "' at (" << hit.point.x << ", " << hit.point.z << ")";
        }
    }
}

// The whole way to a tank in the level: the robot sees one ahead and changes, through the croc, into
// the truck, drives the real vehicle at it with the pedals and steering and runs it over (the
// crush volume at the front takes 100 at a contact, which no gun of the truck does in one frame).
TEST(BotLevelRun, EntersTheTruckDrivesToATankAndCrushesIt) {
    BotSession run(5, 2);
    ASSERT_GT(run.Until(60, [&] { return Read(run.scene(), "Timer.stop") == 0; }), 0);
    // The robot on the avenue south of the central square, facing along it, a tank down the road
    // beyond the reach of its powers.
    GameObject* robot = run.scene().FindByPath("/Robot");
    GameObject* bike = run.scene().FindByPath("/Bike");
    const Template* tankTemplate = Templates::Find("EnemyTank");
    ASSERT_TRUE(robot && bike && tankTemplate);
    robot->transform().SetPositionAndRotation({0, 0, 40}, Quat::Identity());
    GameObject* tank = Instantiate(tankTemplate->root(), {0, 0, 82}, Quat::AngleAxis(90, Vec3::Up()));
    const EnemyTank* health = tank->GetComponent<EnemyTank>();
    ASSERT_NE(health, nullptr);
    float before = health->tankHealth;
    bool drove = false, crushed = false;
    ASSERT_GT(run.Until(60, [&] {
                  const bool driving = bike->activeInHierarchy();
                  if (driving && bike->GetComponent<VehicleController>()->forwardSpeed > 5.0f) drove = true;
                  if (driving && before - health->tankHealth >= 100.0f) crushed = true;
                  before = health->tankHealth;
                  return crushed || health->dead;
              }),
              0)
        << "the tank was never beaten";
    EXPECT_STREQ(run.bot->ActiveTactics(), "truck");
    EXPECT_TRUE(drove);
    EXPECT_TRUE(crushed);
}

}  // namespace
}  // namespace ms::test
