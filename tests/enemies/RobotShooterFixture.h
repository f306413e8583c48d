#pragma once

// A level run (see tests/level/LevelFixture.h) given physics, animation and a walkable floor, and a
// robot shooter built as its template would be: animation controller, idle driver, navigation
// agent, kinematic body, body sphere, detection trigger, muzzle and health companions.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "../level/LevelFixture.h"
#include "InlineController.h"
#include "enemies/EnemyFireGroundedRobot.h"
#include "enemies/EnemyRobotMover.h"
#include "enemies/EnemyRobotShooter.h"
#include "game/GameTypes.h"
#include "platform/animationcomp/AnimationSystem.h"
#include "platform/animationcomp/Animator.h"
#include "platform/navigationcomp/NavMeshAgent.h"
#include "platform/navigationcomp/NavigationSystem.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/PhysicsSystem.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/physicscomp/SphereCollider.h"

namespace ms::enemytest {

using leveltest::kFrame;
using leveltest::LevelRun;
using leveltest::RunSetup;

// The robot's parameters; the shooting loop fires at 0.3 s of every 0.6 s cycle.
inline std::unique_ptr<AnimatorControllerAsset> MakeRobotController() {
    return test::InlineController("RobotShooterTest", R"({
      "parameters": [{"name": "StartWalk", "type": "bool"}, {"name": "Shoot", "type": "bool"},
                     {"name": "Move", "type": "float"}, {"name": "Idle", "type": "float"},
                     {"name": "Electricuted", "type": "bool"}, {"name": "Dead", "type": "trigger"}],
      "clips": [{"name": "Idle", "duration": 1.0, "loop": true},
                {"name": "Shoot", "duration": 0.6, "loop": true,
                 "events": [{"time": 0.3, "function": "EnemyShoot"}]}],
      "layers": [{"name": "Base", "weight": 1, "entry": "Idle",
                  "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Shoot", "clip": "Shoot"}],
                  "transitions": [
                    {"from": "Idle", "to": "Shoot", "conditions": [{"param": "Shoot", "op": "true"}]},
                    {"from": "Shoot", "to": "Idle", "conditions": [{"param": "Shoot", "op": "false"}]}]}]
    })");
}

struct Robot {
    GameObject* object = nullptr;
    Animator* animator = nullptr;
    EnemyRobotMover* mover = nullptr;
    NavMeshAgent* agent = nullptr;
    Rigidbody* body = nullptr;
    SphereCollider* sphere = nullptr;
    BoxCollider* detection = nullptr;
    Transform* muzzle = nullptr;
    EnemyRobotShooter* shooter = nullptr;
    EnemyFireGroundedRobot* health = nullptr;

    Vec3 position() const { return object->transform().position(); }
    bool Bool(const char* name) const { return animator->GetBool(name); }
    float Float(const char* name) const { return animator->GetFloat(name); }
};

// The level's spawn points (the patrol route) stand 10 units apart on X at z = 0, x = 0 .. 80; the
// player starts near (0, 0, -50). The floor covers all of it.
class ShooterWorld {
public:
    explicit ShooterWorld(RunSetup setup = Quiet()) : run(Setup(setup)) {
        run.engine.AddSystem(&physics);
        run.engine.AddSystem(&animation);
        run.engine.AddSystem(&navigation);
        physics.SceneLoaded(run.scene());
        GameObject* floor = run.scene().CreateObject("Floor");
        floor->transform().SetPosition({40, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {170, 1, 170};
        navigation.Rebuild();
        EXPECT_NE(navigation.Mesh(), nullptr);
        // The level start: the player form becomes the active player and kills can be rewarded.
        EXPECT_TRUE(run.RunToLevelStart());
        player = run.robot;
        PlacePlayer({0, 0, -60});
    }

    // No opening wave: the level's own enemies would only get in the way.
    static RunSetup Quiet() {
        RunSetup s;
        s.wave = 0;
        return s;
    }

    Robot AddRobot(const Vec3& at, float healthValue = 300.0f) {
        Robot r;
        r.object = run.scene().CreateObject("RobotShooter");
        r.object->SetTag("Enemy");
        r.object->transform().SetPosition(at);
        r.animator = r.object->AddComponent<Animator>();
        r.animator->controller = controller.get();
        r.mover = r.object->AddComponent<EnemyRobotMover>();
        r.mover->maxIdleAnim = 3;
        r.agent = r.object->AddComponent<NavMeshAgent>();
        r.body = r.object->AddComponent<Rigidbody>();
        r.body->SetIsKinematic(true);
        r.sphere = r.object->AddComponent<SphereCollider>();
        r.sphere->center = {0, 1, 0};
        r.detection = r.object->AddComponent<BoxCollider>();
        r.detection->isTrigger = true;
        r.detection->size = {80, 4, 80};
        r.detection->center = {0, 2, 0};
        GameObject* muzzle = run.scene().CreateObject("Muzzle", &r.object->transform());
        muzzle->transform().SetLocalPosition({0.5f, 1.5f, 1});
        r.muzzle = &muzzle->transform();
        r.shooter = r.object->AddComponent<EnemyRobotShooter>();
        r.shooter->bulletParticle = &bullet.root();
        r.shooter->bulletSpawnPoint = r.muzzle;
        r.shooter->bulletSpeed = 40.0f;
        r.object->AddComponent<SpawnLocation>()->SetIndex(2);
        r.object->AddComponent<MiniMapIcon>();
        GameObject* canvas = run.scene().CreateObject("HealthCanvas", &r.object->transform());
        r.health = r.object->AddComponent<EnemyFireGroundedRobot>();
        r.health->enemyHealth = healthValue;
        r.health->destroyPoints = 40;
        r.health->mainCanvas = canvas;
        r.health->healthSlider = run.scene().CreateObject("HealthBar", &canvas->transform())->AddComponent<Slider>();
        r.health->healthSlider->SetMaxValue(healthValue);
        r.health->blast = &run.blastTemplate.root();
        return r;
    }

    void PlacePlayer(const Vec3& at) { player->transform().SetPosition(at); }
    // Puts the player exactly `distance` units from the robot along +Z, as the robot measures it.
    void PlacePlayerAt(const Robot& r, float distance) {
        const Vec3 from = r.position();
        Vec3 to = from + Vec3{0, 0, distance};
        for (int i = 0; i < 8 && Distance(from, to) != distance; ++i) {
            to.z = std::nextafter(to.z, Distance(from, to) < distance ? INFINITY : -INFINITY);
        }
        ASSERT_EQ(Distance(from, to), distance);
        PlacePlayer(to);
    }
    float DistanceToPlayer(const Robot& r) const { return Distance(r.position(), player->transform().position()); }

    // Lets the player be detected: a body part that the detection trigger can meet.
    BoxCollider* GivePlayerCollider() {
        BoxCollider* c = player->AddComponent<BoxCollider>();
        c->size = {1, 2, 1};
        c->center = {0, 1, 0};
        return c;
    }

    int ShotCount() { return static_cast<int>(run.Live("Bullet").size()); }

    // Declared first: they outlive the run's engine and scene.
    PhysicsSystem physics;
    AnimationSystem animation;
    NavigationSystem navigation;
    std::unique_ptr<AnimatorControllerAsset> controller = MakeRobotController();
    Template bullet{"Bullet"};
    LevelRun run;
    GameObject* player = nullptr;

private:
    RunSetup Setup(RunSetup s) {
        RegisterGameTypes();  // before the shot template takes its components
        Rigidbody* b = bullet.root().AddComponent<Rigidbody>();
        b->useGravity = false;
        bullet.root().AddComponent<SphereCollider>()->radius = 0.1f;
        return s;
    }
};

}  // namespace ms::enemytest
