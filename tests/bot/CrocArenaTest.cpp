// The autoplayer in the croc form: a floor with the croc, its real controls and its panel, and
// enemies on the minimap placed where each kind of attack is called for.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "InlineController.h"
#include "bot/Autoplayer.h"
#include "game/GameTypes.h"
#include "platform/animationcomp/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/AssetTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/CharacterController.h"
#include "platform/physicscomp/PhysicsSystem.h"
#include "platform/physicscomp/SphereCollider.h"
#include "platform/scene/AnimatorControllerAsset.h"
#include "platform/standins/MiniMap.h"
#include "platform/standins/MiniMapIcon.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/view/InputButton.h"
#include "platform/view/ViewTypes.h"
#include "player/CrocShootingControls.h"
#include "player/ShakeObject.h"

namespace ms::test {
namespace {

// Puts the autoplayer in charge of a croc on a flat floor and checks which attack it picks for
// enemies at different places. A test's callback adds the enemies while the scene is still being
// built; the arena then starts the scene, runs one frame and only after that adds the bot. From
// there Run steps the engine frame by frame until a condition holds. Results are read from the
// shared input state, the croc's controls and the objects in the scene.
std::unique_ptr<AnimatorControllerAsset> CrocController() {
    // The parameters are declared but no transition uses them, so the croc stays in Idle whichever
    // trigger is set.
    return test::InlineController("CrocArena", R"({
      "parameters": [{"name": "Walk", "type": "float"}, {"name": "Sweep", "type": "trigger"},
                     {"name": "Flame", "type": "trigger"}, {"name": "Charge", "type": "trigger"}],
      "clips": [{"name": "Idle", "duration": 1.0, "loop": true}],
      "layers": [{"name": "Base", "weight": 1, "entry": "Idle", "states": [{"name": "Idle", "clip": "Idle"}]}]
    })");
}

struct CrocArena {
    // The callback receives the arena with croc, controls and panel already made, but before the
    // scene is handed to the engine, so it can place objects and not run frames.
    explicit CrocArena(const std::function<void(CrocArena&, Scene&)>& enemies) {
        Log::SetStderr(false);
        Input::Reset();
        RegisterGameTypes();
        RegisterViewTypes();
        // Assets outlive an arena, so the sprite may already be there from an earlier test.
        if (!Assets::Find(AssetKind::Sprite, "icon_enemy")) Assets::Add(std::make_unique<Sprite>("icon_enemy"));
        engine.AddSystem(&physics);
        auto built = std::make_unique<Scene>("CrocArena");
        Scene& scene = *built;
        // Components are filled in after they are added, so the scene must not wake until it is
        // complete; a collider or the controls would otherwise start with default values.
        scene.BeginBuild();
        GameObject* ground = scene.CreateObject("Ground");
        // The box is 1 high and centred at -0.5, which puts the floor's surface at y = 0.
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {200, 1, 200};
        GameObject* camera = scene.CreateObject("Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<ShakeObject>();

        croc = scene.CreateObject("Croc");
        croc->SetTag("Player");
        croc->transform().SetPosition({0, 0.05f, 0});
        auto* cc = croc->AddComponent<CharacterController>();
        cc->center = {0, 0.9f, 0};
        cc->radius = 0.9f;
        // The close-range test also watches this box: finding it disabled counts as an attack
        // under way.
        croc->AddComponent<BoxCollider>()->isTrigger = true;
        croc->AddComponent<Animator>()->controller = controller.get();
        controls = croc->AddComponent<CrocShootingControls>();
        controls->speed = 12;
        // Makes a child of the croc, so the muzzle turns with it: 1.3 up, 1.8 ahead and x to the
        // side.
        auto muzzle = [&](const char* name, float x) {
            GameObject* m = scene.CreateObject(name, &croc->transform());
            m->transform().SetLocalPosition({x, 1.3f, 1.8f});
            return &m->transform();
        };
        controls->bullets_spawnPoints = {muzzle("MuzzleR", 0.55f), muzzle("MuzzleL", -0.55f)};
        controls->bullet_shells = {scene.CreateObject("ShellR", &croc->transform()),
                                   scene.CreateObject("ShellL", &croc->transform())};
        controls->flame = scene.CreateObject("Flame", &croc->transform());
        controls->charge = scene.CreateObject("Charge", &croc->transform());
        // Both must start inactive, because the close-range test takes either one becoming active
        // as the sign of an attack.
        controls->flame->SetActive(false);
        controls->charge->SetActive(false);
        // Count finds rounds and rockets by the names of these templates, "Round" and "Rocket".
        // One shared flash serves for the effects, which no test looks at.
        controls->player_Bullet = &bullet.root();
        controls->bulletEffect = &flash.root();
        controls->missile = &missile.root();
        controls->missileEffect = &flash.root();
        controls->sweep = &flash.root();

        GameObject* hud = scene.CreateObject("HUD");
        scene.CreateObject("MiniMapPanel", &hud->transform())->AddComponent<MiniMap>()->target = &croc->transform();
        GameObject* panel = scene.CreateObject("CrocControls", &hud->transform());
        // No handler is attached; the first test only asks whether the bot is pressing it.
        gunButton = scene.CreateObject("GunButton", &panel->transform())->AddComponent<Button>();
        scene.CreateObject("MissileButton", &panel->transform())->AddComponent<InputButton>()->buttonName = "FireMissile";
        // Adds a button whose click calls the named method of the croc's controls. The name is a
        // string, so renaming the method means changing it here too. The button object is returned
        // so that children can be hung under it.
        auto power = [&](const char* name, const char* method) {
            GameObject* b = scene.CreateObject(name, &panel->transform());
            b->AddComponent<Button>()->onClick.push_back(ButtonBinding::Call(croc, "CrocShootingControls", method));
            return b;
        };
        // Unlike the other two powers, Sweep gets a highlight and a gauge under its button. Both
        // start hidden, the gauge at zero fill, and the controls are given the button itself.
        GameObject* sweep = power("SweepButton", "Sweep");
        scene.CreateObject("Highlight", &sweep->transform())->SetActive(false);
        GameObject* gauge = scene.CreateObject("Gauge", &sweep->transform());
        gauge->AddComponent<Image>()->SetFillAmount(0.0f);
        gauge->SetActive(false);
        controls->sweepButton = sweep;
        power("FlameButton", "Flame");
        power("ChargeButton", "Charge");

        enemies(*this, scene);
        engine.SetScene(std::move(built));
        engine.Frame(1.0 / 60.0);  // the controls take their mover and animator before the first frame
        bot = std::make_unique<Autoplayer>(5);
        engine.AddSystem(bot.get());
    }
    ~CrocArena() {
        // The engine holds a plain pointer to the bot, and the bot is destroyed before the engine,
        // so it has to be taken out first. Input is static; without the reset a button still held
        // would carry over into the next test.
        engine.RemoveSystem(bot.get());
        Input::Reset();
    }

    // An enemy here is just a collider and a minimap icon, with no behaviour of its own. The
    // icon's sprite must exist already, which the arena sees to before it calls back.
    static void Enemy(Scene& scene, const std::string& name, const Vec3& at) {
        GameObject* e = scene.CreateObject(name);
        e->transform().SetPosition(at);
        e->AddComponent<SphereCollider>()->center = {0, 1, 0};
        e->AddComponent<MiniMapIcon>()->sprite = static_cast<const Sprite*>(Assets::Find(AssetKind::Sprite, "icon_enemy"));
    }
    // Matches whole names in the active scene, so it needs the scene to have been handed over.
    std::size_t Count(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& o : engine.ActiveScene()->Objects()) n += o->name() == name;
        return n;
    }
    // The condition is checked after each frame, never before the first: 0.2 s means up to 12
    // frames. A condition that is always false just lets the time pass, and the result is then
    // false.
    bool Run(double seconds, const std::function<bool()>& done) {
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            engine.Frame(1.0 / 60.0);
            if (done()) return true;
        }
        return false;
    }

    // Members are destroyed in reverse order, so the engine goes before the physics system,
    // templates and controller that it or its scene points to. Keep those declared above it.
    std::unique_ptr<AnimatorControllerAsset> controller = CrocController();
    Template bullet{"Round"};
    Template missile{"Rocket"};
    Template flash{"Flash"};
    PhysicsSystem physics;
    Engine engine{1};
    std::unique_ptr<Autoplayer> bot;
    GameObject* croc = nullptr;
    CrocShootingControls* controls = nullptr;
    Button* gunButton = nullptr;
};

TEST(BotCroc, TurnsOntoAnEnemyAtRangeAndHoldsGunsAndMissilesOnlyOnceFacingIt) {
    // Off to the right: at 30 degrees a second the croc needs a while to face it.
    CrocArena arena([](CrocArena&, Scene& scene) { CrocArena::Enemy(scene, "Enemy", {20, 0, 25}); });
    // The enemy is about 39 degrees to the right and 32 units away. After 0.2 s at 30 degrees a
    // second the croc has turned 6 at most, so it must still be holding fire.
    arena.Run(0.2, [] { return false; });
    EXPECT_FALSE(Input::GetButton("FireBullets"));
    EXPECT_GT(Input::GetAxis("Horizontal"), 0.5f);  // turning right
    // Waits for a frame in which a rocket and a round are both in the scene, which shows both
    // weapons firing and not just their buttons held.
    ASSERT_TRUE(arena.Run(5, [&] { return arena.Count("Rocket") > 0 && arena.Count("Round") > 0; }));
    const Vec3 facing = arena.croc->transform().forward();
    // A dot product above 0.99 means within about 8 degrees. The direction is measured from the
    // origin, where the croc started.
    EXPECT_GT(Dot(facing, Vec3{20, 0, 25}.Normalized()), 0.99f);
    EXPECT_TRUE(arena.gunButton->IsPressed());
    EXPECT_TRUE(Input::GetButton("FireMissile"));
}

TEST(BotCroc, BreathesFireOrChargesAtAnEnemyCloseInFront) {
    CrocArena arena([](CrocArena&, Scene& scene) { CrocArena::Enemy(scene, "Enemy", {0.5f, 0, 6}); });
    // Which close attack the bot takes is left open: an active flame, an active charge or the
    // disabled box will do. At 6 units ahead and 5 degrees off, hardly any turning comes first.
    ASSERT_TRUE(arena.Run(3, [&] {
        return arena.controls->flame->activeSelf() || arena.controls->charge->activeSelf() ||
               !arena.croc->GetComponent<BoxCollider>()->IsEnabled();
    }));
    EXPECT_FALSE(arena.controls->sweeptimer);  // one enemy is not a crowd
    EXPECT_FALSE(Input::GetButton("FireMissile"));  // too close for the rockets
}

TEST(BotCroc, SweepsWhenEnemiesCloseInFromBothSides) {
    // Both stand about 5.1 units away on opposite sides, roughly 79 degrees left and 101 degrees
    // right of the croc's facing. Neither is in front, so turning onto one would leave the other
    // behind.
    CrocArena arena([](CrocArena&, Scene& scene) {
        CrocArena::Enemy(scene, "EnemyL", {-5, 0, 1});
        CrocArena::Enemy(scene, "EnemyR", {5, 0, -1});
    });
    ASSERT_TRUE(arena.Run(1, [&] { return arena.controls->sweeptimer; }));
}

}  // namespace
}  // namespace ms::test
