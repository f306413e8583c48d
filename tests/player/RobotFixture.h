/*
 * Builds a ready-to-use robot scene for tests that derive from RobotFixture. The constructor has
 * template copies noted, builds the scene and lets one frame pass, so a test body starts with
 * controls that have already run. Tests then place targets with Near or EnemyAt, drive the
 * controls and read the outcome through small accessors such as Taken, Gauge and LogLines. Several
 * accessors depend on the order in which Build adds children.
 */
#pragma once

// The robot form in a small scene: the robot with its animation controller, sound source, muzzles,
// melee volumes and effects, the stomp and crouch buttons with their gauge overlays, a main camera
// with its shake, templates that note when and where their copies appear, and physics for the area
// attacks. Enemies, civilians and traffic cars are placed around the robot on demand.

#include <memory>
#include <string>
#include <vector>

#include "FormFixture.h"
#include "enemies/MuscleCarHealthFunctionality.h"
#include "platform/audio/AudioSource.h"
#include "platform/animationcomp/Animator.h"
#include "platform/physicscomp/SphereCollider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "player/PlayerShootingControls.h"
#include "player/ShakeObject.h"

namespace ms::playertest {

// Stand-ins for the traffic car's and the civilian's health components, found by type name.
class CarDamage : public Component {
    MS_COMPONENT(CarDamage, Component)
public:
    static void Bind(TypeBuilder<CarDamage>& t) { t.Method("ReduceEnemyHealth", &CarDamage::ReduceEnemyHealth); }
    // Damage adds up over calls, so two hits of 40 leave 80 and a double hit shows.
    void ReduceEnemyHealth(float damage) { taken += damage; }
    float taken = 0.0f;
};
class CiviliansAI : public Component {
    MS_COMPONENT(CiviliansAI, Component)
public:
    static void Bind(TypeBuilder<CiviliansAI>& t) { t.Method("GetDamage", &CiviliansAI::GetDamage); }
    // The call carries no amount, so what can be checked is how often it came.
    void GetDamage() { ++hits; }
    int hits = 0;
};

// No state has a transition, so both layers stay in Idle whatever triggers are set. Powers comes
// second and so has index 1, the index PowerLayer reads; it starts at weight 0, which makes a
// raised weight visible.
inline std::unique_ptr<AnimatorControllerAsset> RobotController() {
    return InlineController("RobotTest", R"({
      "parameters": [{"name": "Stomp", "type": "trigger"}, {"name": "Hurricane", "type": "trigger"},
                     {"name": "Whack", "type": "trigger"}, {"name": "Crouching", "type": "trigger"},
                     {"name": "Death", "type": "trigger"}],
      "clips": [{"name": "Idle", "duration": 1.0, "loop": true}],
      "layers": [{"name": "Base", "weight": 1, "entry": "Idle", "states": [{"name": "Idle", "clip": "Idle"}]},
                 {"name": "Powers", "weight": 0, "entry": "Idle", "states": [{"name": "Idle", "clip": "Idle"}]}]
    })");
}

class RobotFixture : public FormFixture {
protected:
    static constexpr float kEnemyHealth = 5000.0f;  // no area attack kills in these tests
    static constexpr Vec3 kRobotAt{10.0f, 3.0f, -4.0f};
    // Added to kRobotAt this gives (12, 1.5, -3), the position Build passes for EffectPoint.
    static constexpr Vec3 kEffectPointOffset{2.0f, -1.5f, 1.0f};  // the robot's child 3, from the robot

    RobotFixture() {
        RegisterComponent<CarDamage>();
        RegisterComponent<CiviliansAI>();
        NoteCopies({&bullet, &flash, &stompEffect, &crouchEffect});
        Build();
        // Read last, so lines logged while the scene is built and its first frame runs stay out of
        // LogLines.
        logStart = Log::LineCount();
    }

    // Something with a small collider at `offset` from the robot, tagged `tag`.
    GameObject* Near(const std::string& name, const std::string& tag, const Vec3& offset) {
        GameObject* o = Make(name, kRobotAt + offset);
        o->SetTag(tag);
        // The sphere reaches 0.25 from its centre: something placed 3 units away starts at 2.75,
        // so keep offsets clear of a range's edge by more than that.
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
    // Holds for enemies that began at kEnemyHealth, as those from EnemyAt do: health 4700 reads as
    // 300 taken.
    static float Taken(const MuscleCarHealthFunctionality* h) { return kEnemyHealth - h->enemyHealth; }

    std::vector<std::string> LogLines() const { return Log::LinesSince(logStart); }

    // Child 1 is the gauge because PowerButton adds the icon first. The result is dereferenced
    // unchecked, so pass a button made there.
    Image& Gauge(GameObject* button) const { return *button->transform().GetChild(1)->gameObject().GetComponent<Image>(); }
    GameObject& GaugeObject(GameObject* button) const { return button->transform().GetChild(1)->gameObject(); }
    Button& ButtonOf(GameObject* button) const { return *button->GetComponent<Button>(); }
    float PowerLayer() const { return animator->GetLayerWeight(1); }
    bool Muted() const { return robot->GetComponent<AudioSource>()->mute; }

    // Members are initialised before the constructor body runs, so Build can hand out pointers to
    // the controller, clips and templates.
    std::unique_ptr<AnimatorControllerAsset> controller = RobotController();
    AudioClip rightStep{"StepRight"};
    AudioClip leftStep{"StepLeft"};
    Template bullet{"Bullet"};
    Template flash{"Flash"};
    Template stompEffect{"StompEffect"};
    Template crouchEffect{"CrouchEffect"};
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
        // Starts inactive and empty, so both showing the overlay and filling it are changes a test
        // can see.
        Make("Gauge", {}, b, false)->AddComponent<Image>()->SetFillAmount(0.0f);
        return b;
    }

    void Build() {
        robot = Make("Robot", kRobotAt);
        robot->SetTag("Player");
        // Turned before children are added; turning it later would swing them away from the
        // positions given below.
        robot->transform().SetRotation(Quat::Euler({0, 90, 0}));
        animator = robot->AddComponent<Animator>();
        animator->controller = controller.get();
        robot->AddComponent<AudioSource>()->playOnAwake = false;
        // These take child indices 0 to 2, which makes EffectPoint child 3. Adding another child
        // before it would shift that index.
        for (int i = 0; i < 3; ++i) Make("Child" + std::to_string(i), kRobotAt, robot);
        Make("EffectPoint", kRobotAt + kEffectPointOffset, robot);
        muzzles[0] = &Make("MuzzleR", kRobotAt + Vec3{0.5f, 1.5f, 1.0f}, robot)->transform();
        muzzles[1] = &Make("MuzzleL", kRobotAt + Vec3{-0.5f, 1.5f, 1.0f}, robot)->transform();
        // 80 degrees against the robot's 90 lets a test tell a copy that took the left muzzle's
        // rotation from one that took the robot's.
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
