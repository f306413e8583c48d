#pragma once

// A running engine with physics, the level run's health target (a GameManager that only takes hits),
// enemies with their health component, tanks with their own, stand-ins for the traffic car and
// civilian health components (found by type name), and projectiles spawned from templates as the
// weapons spawn them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FrameRunner.h"
#include "enemies/EnemyTank.h"
#include "enemies/MuscleCarHealthFunctionality.h"
#include "game/GameTypes.h"
#include "level/GameManager.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Guard.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/PhysicsSystem.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/physicscomp/SphereCollider.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace ms::combattest {

using test::kFrame;

// Stand-ins for the health components of traffic cars and civilians: they note what they get.
class CarDamage : public Component {
    MS_COMPONENT(CarDamage, Component)
public:
    static void Bind(TypeBuilder<CarDamage>& t) { t.Method("ReduceEnemyHealth", &CarDamage::ReduceEnemyHealth); }
    void ReduceEnemyHealth(float damage) { taken.push_back(damage); }
    std::vector<float> taken;
};
class CiviliansAI : public Component {
    MS_COMPONENT(CiviliansAI, Component)
public:
    static void Bind(TypeBuilder<CiviliansAI>& t) { t.Method("GetDamage", &CiviliansAI::GetDamage); }
    void GetDamage() { ++hits; }
    int hits = 0;
};

constexpr float kHealth = 1000.0f;  // high enough that no test kills anything

struct Launch {
    Vec3 position;
    Quat rotation;
    float mass = 1.0f;
    bool gravity = false;
};

class CombatFixture : public ::testing::Test {
protected:
    CombatFixture() {
        Log::SetStderr(false);
        RegisterGameTypes();
        RegisterComponent<CarDamage>();
        RegisterComponent<CiviliansAI>();
        engine.AddSystem(&physics);
        scene = &engine.NewScene("GamePlay");

        // Only its health part is wanted: disabled after its creation hook, so it never starts.
        GameObject* managerObject = Make("GameManager", {0, -100, 0});
        gm = managerObject->AddComponent<GameManager>();
        gm->SetEnabled(false);
        gm->warning = Make("Warning", {})->AddComponent<Image>();
        gm->HealthSlider = Make("HealthBar", {})->AddComponent<Slider>();
        gm->HealthSlider->SetMaxValue(kHealth);
        gm->playerHealth = kHealth;
        logStart = Log::LineCount();
    }
    ~CombatFixture() override { engine.NewScene("Empty"); }

    GameObject* Make(const std::string& name, const Vec3& position, const std::string& tag = "Untagged",
                     GameObject* parent = nullptr) {
        GameObject* o = scene->CreateObject(name, parent ? &parent->transform() : nullptr);
        o->transform().SetPosition(position);
        o->SetTag(tag);
        return o;
    }
    // A static 1 x 1 x 1 box.
    GameObject* Solid(const std::string& name, const Vec3& position, const std::string& tag = "Untagged",
                      GameObject* parent = nullptr) {
        GameObject* o = Make(name, position, tag, parent);
        o->AddComponent<BoxCollider>();
        return o;
    }
    MuscleCarHealthFunctionality* AddEnemyHealth(GameObject* o) {
        auto* h = o->AddComponent<MuscleCarHealthFunctionality>();
        h->enemyHealth = kHealth;
        h->healthSlider = Make("HealthBar", {}, "Untagged", o)->AddComponent<Slider>();
        h->healthSlider->SetMaxValue(kHealth);
        return h;
    }
    float Taken(const MuscleCarHealthFunctionality* h) const { return kHealth - h->enemyHealth; }
    // A tank that only takes hits: disabled once created, so it neither aims nor fires.
    EnemyTank* AddTankHealth(GameObject* o) {
        auto* t = o->AddComponent<EnemyTank>();
        t->SetEnabled(false);
        t->tankHealth = kHealth;
        t->healthSlider = Make("HealthBar", {}, "Untagged", o)->AddComponent<Slider>();
        t->healthSlider->SetMaxValue(kHealth);
        return t;
    }
    float Taken(const EnemyTank* t) const { return kHealth - t->tankHealth; }
    float PlayerTaken() const { return kHealth - gm->playerHealth; }

    // A copy of a projectile template (a sphere of radius 0.1 with a continuous body) at `at`; the
    // component's fields come from the template, as set by `setup`.
    template <class T, class F> T* Fire(const Launch& at, F&& setup) {
        auto t = std::make_unique<Template>("Shot");
        GameObject& root = t->root();
        auto* body = root.AddComponent<Rigidbody>();
        body->mass = at.mass;
        body->useGravity = at.gravity;
        body->collisionDetection = "continuous";
        root.AddComponent<SphereCollider>()->radius = 0.1f;
        setup(*root.AddComponent<T>());
        templates.push_back(std::move(t));
        return Instantiate(root, at.position, at.rotation)->template GetComponent<T>();
    }
    // A resting projectile far from everything, started, for hits delivered by hand.
    template <class T, class F> T* Resting(F&& setup) {
        T* p = Fire<T>({{0, 50, 0}, {}}, [&](T& c) {
            c.Speed = 0.0f;
            setup(c);
        });
        Frames(1);
        return p;
    }
    template <class T> T* Resting() {
        return Resting<T>([](T& c) { c.Lifetime = 10; });
    }

    // A contact with the collider on `touched`, whose body belongs to `owner` (itself by default).
    static Contact Touch(GameObject* touched, GameObject* owner = nullptr) {
        Contact c;
        c.collider = touched->GetComponent<BoxCollider>();
        c.gameObject = touched;
        c.hitObject = owner ? owner : touched;
        return c;
    }
    // The collision hook, called as the physics step calls it.
    static void Hit(Component* c, const Contact& contact) {
        GuardedCall(c, "OnCollisionEnter", [&] { c->OnCollisionEnter(contact); });
    }

    // Frames at 60 per second.
    void Frames(int n) { test::FrameRunner(engine).Frames(n); }
    void RunFor(double seconds) { test::FrameRunner(engine).RunFor(seconds); }
    template <class F> bool RunUntil(double maxSeconds, F&& done) {
        return test::FrameRunner(engine).RunUntil(maxSeconds, done);
    }

    // Removed, or on its way out at the end of this frame.
    static bool Gone(const Ref<Component>& c) { return !c || c->gameObject().IsPendingRemoval(); }
    // Live objects named `name`.
    std::vector<GameObject*> Live(const std::string& name) const {
        std::vector<GameObject*> out;
        for (const auto& o : scene->Objects()) {
            if (!o->IsPendingRemoval() && o->name() == name) out.push_back(o.get());
        }
        return out;
    }
    std::vector<std::string> LogLines() const { return Log::LinesSince(logStart); }
    std::size_t LogCount(const std::string& line) const { return Log::CountSince(logStart, line); }
    bool LogHas(const std::string& part) const {
        for (const std::string& l : LogLines()) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }

    std::vector<std::unique_ptr<Template>> templates;
    Template effect{"Boom"};
    Engine engine;
    PhysicsSystem physics;
    Scene* scene = nullptr;
    GameManager* gm = nullptr;
    std::size_t logStart = 0;
};

}  // namespace ms::combattest
