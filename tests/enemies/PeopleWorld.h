/*
 * Provides a running level with a floor, a navigation mesh and a player, and builders that put
 * zombies, civilians and routes into it. The constructor connects physics, animation and
 * navigation to the run, lays the floor, builds the mesh and then plays up to the level start;
 * tests add their people afterwards and advance the run. The builders return bundles of plain
 * pointers to scene objects. Controllers and the blood template belong to the world and are shared
 * by everyone it builds, while contacts can also be made by hand to call a hook without simulating
 * a collision.
 */
#pragma once

// A level run (see tests/level/LevelFixture.h) given physics, animation and a walkable floor, with
// zombies and civilians built as their templates are: animation controller, navigation agent, body
// and collider, a zombie's hit volume on a child and its blood point at child 2, a civilian's route
// of waypoint triggers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../level/LevelFixture.h"
#include "InlineController.h"
#include "enemies/CiviliansAI.h"
#include "enemies/MuscleCarHealthFunctionality.h"
#include "enemies/ZombieAI.h"
#include "enemies/ZombieCombat.h"
#include "game/GameTypes.h"
#include "platform/animationcomp/AnimationSystem.h"
#include "platform/animationcomp/Animator.h"
#include "platform/navigationcomp/NavMeshAgent.h"
#include "platform/navigationcomp/NavigationSystem.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/CapsuleCollider.h"
#include "platform/physicscomp/CharacterController.h"
#include "platform/physicscomp/PhysicsSystem.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/physicscomp/SphereCollider.h"

namespace ms::peopletest {

using leveltest::LevelRun;
using leveltest::RunSetup;

// The parameters argument is the text of a JSON array and is pasted in as it stands, so it must be
// valid JSON. The single looping state has no transitions: tests read the flags and triggers, not
// a pose.
inline std::unique_ptr<AnimatorControllerAsset> MakeController(const char* name, const char* parameters) {
    const std::string json = std::string(R"({"parameters": )") + parameters +
                             R"(, "clips": [{"name": "Still", "duration": 1.0, "loop": true}],
        "layers": [{"name": "Base", "weight": 1, "entry": "Still", "states": [{"name": "Still", "clip": "Still"}]}]})";
    return test::InlineController(name, json);
}

// Borrowed pointers, valid until the zombie is removed from the scene. The short methods read its
// present state on each call.
struct Zombie {
    GameObject* object = nullptr;
    ZombieAI* ai = nullptr;
    ZombieCombat* hands = nullptr;
    Animator* animator = nullptr;
    NavMeshAgent* agent = nullptr;
    Transform* bloodPoint = nullptr;

    Vec3 position() const { return object->transform().position(); }
    bool Walking() const { return animator->GetBool("Walk"); }
    int Triggered(const char* name) const { return animator->TriggerCount(name); }
};

struct Civilian {
    GameObject* object = nullptr;
    CiviliansAI* ai = nullptr;
    Animator* animator = nullptr;
    NavMeshAgent* agent = nullptr;
};

// The floor spans x, z in -40 .. 40; the player stands at the origin unless a test moves it.
class PeopleWorld {
public:
    // Passing the setup through Setup makes the type registration happen before the run is
    // constructed.
    explicit PeopleWorld(RunSetup setup = Quiet()) : run(Setup(setup)) {
        run.engine.AddSystem(&physics);
        run.engine.AddSystem(&animation);
        run.engine.AddSystem(&navigation);
        // The scene already exists when physics joins the run, so physics is told about it by
        // hand.
        physics.SceneLoaded(run.scene());
        GameObject* floor = run.scene().CreateObject("Floor");
        // The box is 1 high and centred at -0.5, which puts the walkable surface at height 0.
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {80, 1, 80};
        // Must follow the floor, since the mesh is built from what stands in the scene at this
        // moment.
        navigation.Rebuild();
        EXPECT_NE(navigation.Mesh(), nullptr);
        EXPECT_TRUE(run.RunToLevelStart());
        player = run.robot;
        player->transform().SetPosition({0, 0, 0});
    }

    // Static because it supplies the constructor's default argument, before any object exists.
    static RunSetup Quiet() {
        RunSetup s;
        s.wave = 0;
        return s;
    }

    // As the zombie template: frozen weightless dynamic body with its sphere, hands with the hit
    // volume at child 1, the blood point at child 2. maxRange holds a squared distance.
    Zombie AddZombie(const std::string& name, const Vec3& at, float health = 100.0f, float maxRange = 400.0f) {
        Zombie z;
        z.object = run.scene().CreateObject(name);
        z.object->SetTag("Enemy");
        z.object->transform().SetPosition(at);
        z.object->AddComponent<SpawnLocation>()->SetIndex(4);
        z.object->AddComponent<MiniMapIcon>();
        SphereCollider* sphere = z.object->AddComponent<SphereCollider>();
        sphere->center = {0, 1, 0};
        sphere->radius = 0.8f;
        Rigidbody* body = z.object->AddComponent<Rigidbody>();
        body->useGravity = false;
        // With all six axes frozen, forces and collisions can neither push nor turn the body,
        // although it is not kinematic.
        body->freezePositionX = body->freezePositionY = body->freezePositionZ = true;
        body->freezeRotationX = body->freezeRotationY = body->freezeRotationZ = true;
        z.agent = z.object->AddComponent<NavMeshAgent>();
        z.agent->speed = 3.0f;
        z.agent->stoppingDistance = 0.9f;
        z.agent->radius = 0.4f;
        z.animator = z.object->AddComponent<Animator>();
        z.animator->controller = zombieController.get();
        z.ai = z.object->AddComponent<ZombieAI>();
        z.ai->bloodeffect = &blood.root();
        z.ai->enemyHealth = health;
        z.ai->maxRange = maxRange;
        z.ai->destroyPoints = 15;

        // Has no settings of its own but fills child 0, so that the hands become child 1 and the
        // wound point child 2. Creating these three in another order would put the blood at the
        // wrong place.
        run.scene().CreateObject("BlastPoint", &z.object->transform());
        GameObject* hands = run.scene().CreateObject("Hands", &z.object->transform());
        hands->transform().SetLocalPosition({0, 1.3f, 0.8f});
        BoxCollider* volume = hands->AddComponent<BoxCollider>();
        volume->isTrigger = true;
        // Reaches from 0.5 to 1.1 ahead of the zombie. At the stopping distance of 0.9, a player
        // with the 0.6 capsule covers 0.3 to 1.5, so the two overlap.
        volume->size = {0.8f, 0.5f, 0.6f};
        z.hands = hands->AddComponent<ZombieCombat>();
        z.hands->damage = 7.0f;
        GameObject* point = run.scene().CreateObject("WoundPoint", &z.object->transform());
        point->transform().SetLocalPosition({0.1f, 1.5f, 0.2f});
        // The offset and the 30 degree turn make this pose differ from the zombie's own, so a test
        // can tell which one the blood took.
        point->transform().SetLocalRotation(Quat::Euler({0, 30, 0}));
        z.bloodPoint = &point->transform();
        return z;
    }

    // A route parent with one waypoint trigger per corner, in order.
    GameObject* AddRoute(const std::string& name, const std::vector<Vec3>& corners) {
        GameObject* route = run.scene().CreateObject(name);
        for (std::size_t i = 0; i < corners.size(); ++i) {
            GameObject* w = run.scene().CreateObject("W" + std::to_string(i), &route->transform());
            w->SetTag("waypoint");
            w->transform().SetPosition(corners[i]);
            BoxCollider* trigger = w->AddComponent<BoxCollider>();
            trigger->isTrigger = true;
            trigger->center = {0, 1, 0};
            // Extends 0.8 to each side and from the ground to height 2. A civilian's capsule of
            // radius 0.35 thus touches it about 1.15 before the centre when walking straight along
            // an axis.
            trigger->size = {1.6f, 2, 1.6f};
        }
        return route;
    }

    // As the civilian templates: kinematic body, solid capsule, agent walking at 1.5.
    Civilian AddCivilian(const Vec3& at, GameObject* route, int startingPoint) {
        Civilian c;
        c.object = run.scene().CreateObject("Civilian");
        c.object->SetTag("Civilian");
        c.object->transform().SetPosition(at);
        c.agent = c.object->AddComponent<NavMeshAgent>();
        c.agent->speed = 1.5f;
        c.agent->radius = 0.35f;
        Rigidbody* body = c.object->AddComponent<Rigidbody>();
        body->SetIsKinematic(true);
        body->useGravity = false;
        CapsuleCollider* capsule = c.object->AddComponent<CapsuleCollider>();
        // Half the height of 1.8, so the capsule stands with its foot on the ground.
        capsule->center = {0, 0.9f, 0};
        capsule->radius = 0.35f;
        capsule->height = 1.8f;
        c.animator = c.object->AddComponent<Animator>();
        c.animator->controller = civilianController.get();
        c.ai = c.object->AddComponent<CiviliansAI>();
        // A null route is accepted here and leaves the civilian without a path.
        c.ai->path = route ? &route->transform() : nullptr;
        c.ai->startingPoint = startingPoint;
        return c;
    }

    // The player's walking capsule, as the forms carry it.
    void GivePlayerCapsule() {
        CharacterController* capsule = player->AddComponent<CharacterController>();
        capsule->center = {0, 1.3f, 0};
        capsule->radius = 0.6f;
        capsule->height = 2.6f;
    }
    void PlacePlayer(const Vec3& at) { player->transform().SetPosition(at); }

    // A contact as the physics reports it, for hooks driven by hand.
    static Contact ContactWith(GameObject* other) {
        Contact c;
        c.collider = other->GetComponent<Collider>();
        c.gameObject = other;
        c.hitObject = other;
        return c;
    }
    GameObject* Visitor(const std::string& tag) {
        GameObject* o = run.scene().CreateObject("Visitor");
        o->SetTag(tag);
        o->AddComponent<BoxCollider>();
        return o;
    }

    float PlayerHealth() const { return run.gm->playerHealth; }
    // Counts by object name, so it depends on the name given to the blood template below.
    int BloodCount() { return static_cast<int>(run.Live("Blood").size()); }

    // Declared first: they outlive the run's engine and scene.
    PhysicsSystem physics;
    AnimationSystem animation;
    NavigationSystem navigation;
    std::unique_ptr<AnimatorControllerAsset> zombieController = MakeController(
        "ZombieTest", R"([{"name": "Walk", "type": "bool"}, {"name": "Attack", "type": "trigger"},
                          {"name": "Hit", "type": "trigger"}, {"name": "Death", "type": "trigger"}])");
    std::unique_ptr<AnimatorControllerAsset> civilianController =
        MakeController("CivilianTest", R"([{"name": "isRun", "type": "bool"}, {"name": "Dead", "type": "trigger"}])");
    Template blood{"Blood"};
    // Members are destroyed in reverse order, so the run goes first, while the systems,
    // controllers and template it points to still exist. Moving it above them would break that.
    LevelRun run;
    GameObject* player = nullptr;

private:
    static RunSetup Setup(RunSetup s) {
        RegisterGameTypes();
        return s;
    }
};

}  // namespace ms::peopletest
