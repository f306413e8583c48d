#pragma once

// The robot form in a small scene: the robot with its animation controller, sound source, muzzles,
// melee volumes and effects, the stomp and crouch buttons with their gauge overlays, a main camera
// with its shake, templates that note when and where their copies appear, and physics for the area
// attacks. Enemies, civilians and traffic cars are placed around the robot on demand.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FrameRunner.h"
#include "enemies/MuscleCarHealthFunctionality.h"
#include "game/GameTypes.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/animationcomp/Animator.h"
#include "platform/physicscomp/PhysicsSystem.h"
#include "platform/physicscomp/SphereCollider.h"
#include "platform/scene/AnimatorControllerAsset.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "player/PlayerShootingControls.h"
#include "player/ShakeObject.h"

namespace ms::playertest {

using test::kFrame;

// Stand-ins for the traffic car's and the civilian's health components, found by type name.
class CarDamage : public Component {
    MS_COMPONENT(CarDamage, Component)
public:
    static void Bind(TypeBuilder<CarDamage>& t) { t.Method("ReduceEnemyHealth", &CarDamage::ReduceEnemyHealth); }
    void ReduceEnemyHealth(float damage) { taken += damage; }
    float taken = 0.0f;
};
class CiviliansAI : public Component {
    MS_COMPONENT(CiviliansAI, Component)
public:
    static void Bind(TypeBuilder<CiviliansAI>& t) { t.Method("GetDamage", &CiviliansAI::GetDamage); }
    void GetDamage() { ++hits; }
    int hits = 0;
};

// Put on templates: every copy notes its name, creation time and pose.
struct Spawn {
    std::string name;
    double time = 0.0;
    Vec3 position;
    Quat rotation;
};
inline std::vector<Spawn>& Spawns() {
    static std::vector<Spawn> spawns;
    return spawns;
}
class SpawnNote : public Component {
    MS_COMPONENT(SpawnNote, Component)
public:
    static void Bind(TypeBuilder<SpawnNote>&) {}
    void Awake() override {
        Spawns().push_back({gameObject().name(), Time::time(), transform().position(), transform().rotation()});
    }
};

// Notes the one-shots started and whether they started muted.
class StepOutput : public AudioOutput {
public:
    struct Started {
        std::string clip;
        bool mute;
    };
    Voice Start(const AudioSource&, const AudioClip& clip, const VoiceSettings& s) override {
        started.push_back({clip.Name(), s.mute});
        return static_cast<Voice>(started.size());
    }
    void Stop(Voice) override {}
    void SetVolume(Voice, float) override {}
    void SetMute(Voice, bool) override {}
    void SetPaused(Voice, bool) override {}
    std::vector<Started> started;
};

inline std::unique_ptr<AnimatorControllerAsset> RobotController() {
    const char* json = R"({
      "parameters": [{"name": "Stomp", "type": "trigger"}, {"name": "Hurricane", "type": "trigger"},
                     {"name": "Whack", "type": "trigger"}, {"name": "Crouching", "type": "trigger"},
                     {"name": "Death", "type": "trigger"}],
      "clips": [{"name": "Idle", "duration": 1.0, "loop": true}],
      "layers": [{"name": "Base", "weight": 1, "entry": "Idle", "states": [{"name": "Idle", "clip": "Idle"}]},
                 {"name": "Powers", "weight": 0, "entry": "Idle", "states": [{"name": "Idle", "clip": "Idle"}]}]
    })";
    std::string error;
    auto c = AnimatorController::Parse(nlohmann::json::parse(json), "RobotTest.json", &error);
    if (!c) throw std::runtime_error(error);
    return std::make_unique<AnimatorControllerAsset>("RobotTest", std::move(c));
}

class RobotFixture : public ::testing::Test {
protected:
    static constexpr float kEnemyHealth = 5000.0f;  // no area attack kills in these tests
    static constexpr Vec3 kRobotAt{10.0f, 3.0f, -4.0f};
    static constexpr Vec3 kEffectPointOffset{2.0f, -1.5f, 1.0f};  // the robot's child 3, from the robot

    RobotFixture() {
        Log::SetStderr(false);
        RegisterGameTypes();
        RegisterComponent<CarDamage>();
        RegisterComponent<CiviliansAI>();
        RegisterComponent<SpawnNote>();
        Spawns().clear();
        AudioOutput::SetCurrent(&audio);
        engine.AddSystem(&physics);
        scene = &engine.NewScene("GamePlay");
        for (Template* t : {&bullet, &flash, &stompEffect, &crouchEffect}) t->root().AddComponent<SpawnNote>();
        Build();
        logStart = Log::LineCount();
    }
    ~RobotFixture() override {
        engine.NewScene("Empty");
        AudioOutput::SetCurrent(nullptr);
    }

    GameObject* Make(const std::string& name, const Vec3& position = {}, GameObject* parent = nullptr,
                     bool active = true) {
        GameObject* o = scene->CreateObject(name, parent ? &parent->transform() : nullptr);
        o->transform().SetPosition(position);
        o->SetActive(active);
        return o;
    }

    // Something with a small collider at `offset` from the robot, tagged `tag`.
    GameObject* Near(const std::string& name, const std::string& tag, const Vec3& offset) {
        GameObject* o = Make(name, kRobotAt + offset);
        o->SetTag(tag);
        o->AddComponent<SphereCollider>()->radius = 0.25f;
        return o;
    }
    MuscleCarHealthFunctionality* EnemyAt(const std::string& name, const Vec3& offset) {
        GameObject* o = Near(name, "Enemy", offset);
        auto* h = o->AddComponent<MuscleCarHealthFunctionality>();
        h->enemyHealth = kEnemyHealth;
        h->healthSlider = Make("HealthBar", {}, o)->AddComponent<Slider>();
        h->healthSlider->SetMaxValue(kEnemyHealth);
        return h;
    }
    static float Taken(const MuscleCarHealthFunctionality* h) { return kEnemyHealth - h->enemyHealth; }

    // Frames at 60 per second.
    void Frames(int n) { test::FrameRunner(engine).Frames(n); }
    void RunFor(double seconds) { test::FrameRunner(engine).RunFor(seconds); }
    template <class F> bool RunUntil(double maxSeconds, F&& done) {
        return test::FrameRunner(engine).RunUntil(maxSeconds, done);
    }

    std::vector<Spawn> SpawnsOf(const std::string& name) const {
        std::vector<Spawn> out;
        for (const Spawn& s : Spawns()) {
            if (s.name == name) out.push_back(s);
        }
        return out;
    }
    std::size_t Live(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& o : scene->Objects()) n += !o->IsPendingRemoval() && o->name() == name;
        return n;
    }
    std::vector<std::string> LogLines() const { return Log::LinesSince(logStart); }

    Image& Gauge(GameObject* button) const { return *button->transform().GetChild(1)->gameObject().GetComponent<Image>(); }
    GameObject& GaugeObject(GameObject* button) const { return button->transform().GetChild(1)->gameObject(); }
    Button& ButtonOf(GameObject* button) const { return *button->GetComponent<Button>(); }
    float PowerLayer() const { return animator->GetLayerWeight(1); }
    bool Muted() const { return robot->GetComponent<AudioSource>()->mute; }

    StepOutput audio;
    std::unique_ptr<AnimatorControllerAsset> controller = RobotController();
    AudioClip rightStep{"StepRight"};
    AudioClip leftStep{"StepLeft"};
    Template bullet{"Bullet"};
    Template flash{"Flash"};
    Template stompEffect{"StompEffect"};
    Template crouchEffect{"CrouchEffect"};
    Engine engine;
    PhysicsSystem physics;
    Scene* scene = nullptr;
    std::size_t logStart = 0;

    GameObject* robot = nullptr;
    PlayerShootingControls* controls = nullptr;
    Animator* animator = nullptr;
    Transform* muzzles[2] = {nullptr, nullptr};
    GameObject* stompButton = nullptr;
    GameObject* crouchButton = nullptr;
    GameObject* camera = nullptr;
    ShakeObject* shake = nullptr;

private:
    GameObject* PowerButton(const std::string& name) {
        GameObject* b = Make(name);
        b->AddComponent<Button>();
        Make("Icon", {}, b);
        Make("Gauge", {}, b, false)->AddComponent<Image>()->SetFillAmount(0.0f);
        return b;
    }

    void Build() {
        robot = Make("Robot", kRobotAt);
        robot->SetTag("Player");
        robot->transform().SetRotation(Quat::Euler({0, 90, 0}));
        animator = robot->AddComponent<Animator>();
        animator->controller = controller.get();
        robot->AddComponent<AudioSource>()->playOnAwake = false;
        for (int i = 0; i < 3; ++i) Make("Child" + std::to_string(i), kRobotAt, robot);
        Make("EffectPoint", kRobotAt + kEffectPointOffset, robot);
        muzzles[0] = &Make("MuzzleR", kRobotAt + Vec3{0.5f, 1.5f, 1.0f}, robot)->transform();
        muzzles[1] = &Make("MuzzleL", kRobotAt + Vec3{-0.5f, 1.5f, 1.0f}, robot)->transform();
        muzzles[1]->SetRotation(Quat::Euler({0, 80, 0}));

        stompButton = PowerButton("StompButton");
        crouchButton = PowerButton("CrouchButton");
        camera = Make("Camera", {0, 20, -30});
        camera->SetTag("MainCamera");
        shake = camera->AddComponent<ShakeObject>();

        controls = robot->AddComponent<PlayerShootingControls>();
        controls->stomp_effect = &stompEffect.root();
        controls->stompButton = stompButton;
        controls->crouchButton = crouchButton;
        controls->whackEffect = Make("WhackEffect", kRobotAt, robot, false);
        controls->kickEffect = Make("KickEffect", kRobotAt, robot, false);
        controls->player_Bullet = &bullet.root();
        controls->bulletEffect = &flash.root();
        controls->crouchingEffect = &crouchEffect.root();
        controls->whackCollider = Make("WhackVolume", kRobotAt, robot, false);
        controls->kickCollider = Make("KickVolume", kRobotAt, robot, false);
        controls->bullets_spawnPoints = {muzzles[0], muzzles[1]};
        controls->footAudio = {&rightStep, &leftStep};
        Frames(1);  // before the first frame the controls take the animator and the sound source
    }
};

}  // namespace ms::playertest
