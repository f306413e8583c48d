#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "bot/Autoplayer.h"
#include "platform/core/AssetTypes.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/animationcomp/AnimationTypes.h"
#include "platform/navigationcomp/NavigationTypes.h"
#include "platform/standins/StandInTypes.h"
#include "platform/standins/MiniMap.h"
#include "platform/standins/MiniMapIcon.h"
#include "platform/standins/ThirdPersonMover.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/CharacterController.h"
#include "platform/physicscomp/Physics.h"
#include "platform/physicscomp/PhysicsSystem.h"
#include "platform/physicscomp/SphereCollider.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiTypes.h"

namespace ms::test {
namespace {

// Something to shoot: loses `health` per hit and, at none left, gives its points and goes.
class ArenaTarget : public Component {
    MS_COMPONENT(ArenaTarget, Component)
public:
    static void Bind(TypeBuilder<ArenaTarget>&) {}
    static inline int points = 0;
    int health = 3;
    void Hit() {
        if (--health == 0) {
            points += 10;
            Destroy(&gameObject());
        }
    }
};

// The arena's gun: while the hold-to-fire button is down, a shot every 0.25 s straight ahead out of
// a gun at the shooter's right side (as the robot carries it), up to 30 units. A gun inside a wall
// shoots into the wall.
class ArenaGun : public Component {
    MS_COMPONENT(ArenaGun, Component)
public:
    static void Bind(TypeBuilder<ArenaGun>& t) { t.Method("Hold", &ArenaGun::Hold); }
    void Hold(bool on) { held = on; }
    void Update() override {
        cooldown -= Time::deltaTime();
        if (!held || cooldown > 0) return;
        cooldown = 0.25f;
        ++shots;
        const Transform& t = shooter->transform();
        const Vec3 muzzle = t.position() + Vec3::Up() * 1.15f + t.right() * 0.75f + t.forward() * 0.6f;
        for (const Collider* c : Physics::OverlapSphere(muzzle, 0.15f)) {
            if (&c->gameObject() != shooter.Get() && !c->GetComponentInParent<ArenaTarget>()) {
                ++wasted;
                return;
            }
        }
        ColliderHit hit;
        if (Physics::Raycast(muzzle, t.forward(), 30.0f, &hit) && hit.collider) {
            if (auto* target = hit.collider->GetComponentInParent<ArenaTarget>()) target->Hit();
        }
    }
    Ref<GameObject> shooter;
    bool held = false;
    float cooldown = 0;
    int shots = 0;
    int wasted = 0;  // fired from inside a wall
};

// A walled floor with the player on one side of a wall and an enemy on the other, a minimap on the
// player and the robot's control panel with its hold-to-fire button.
struct Arena {
    // `extra` adds to the scene before it wakes.
    explicit Arena(const std::function<void(Scene&)>& extra = {}) {
        Log::SetStderr(false);
        Input::Reset();
        RegisterPhysicsTypes();
        RegisterAnimationTypes();
        RegisterNavigationTypes();
        RegisterStandInTypes();
        RegisterUiTypes();
        RegisterComponent<ArenaTarget>();
        RegisterComponent<ArenaGun>();
        if (!Assets::Find(AssetKind::Sprite, "icon_enemy")) Assets::Add(std::make_unique<Sprite>("icon_enemy"));
        ArenaTarget::points = 0;
        engine.AddSystem(&physics);
        // Built whole before it wakes, so that colliders join the world with their sizes.
        auto built = std::make_unique<Scene>("Arena");
        Scene& scene = *built;
        scene.BeginBuild();
        Box(scene, "Ground", {0, -0.5f, 0}, {80, 1, 80});
        // Straight between the two: the walk has to go round it.
        Box(scene, "Wall", {0, 2, 0}, {16, 4, 1});

        player = scene.CreateObject("Player");
        player->transform().SetPosition({0, 0.05f, -12});
        auto* cc = player->AddComponent<CharacterController>();
        cc->center = {0, 1, 0};
        cc->radius = 0.6f;
        player->AddComponent<ThirdPersonMover>();

        enemy = scene.CreateObject("Enemy");
        enemy->transform().SetPosition({3, 0, 14});
        enemy->AddComponent<ArenaTarget>();
        enemy->AddComponent<SphereCollider>()->center = {0, 1, 0};
        enemy->AddComponent<MiniMapIcon>()->sprite =
            static_cast<const Sprite*>(Assets::Find(AssetKind::Sprite, "icon_enemy"));

        GameObject* hud = scene.CreateObject("HUD");
        scene.CreateObject("MiniMapPanel", &hud->transform())->AddComponent<MiniMap>()->target = &player->transform();
        GameObject* panel = scene.CreateObject("RobotControls", &hud->transform());
        GameObject* fire = scene.CreateObject("FireButton", &panel->transform());
        gun = fire->AddComponent<ArenaGun>();
        gun->shooter = player;
        button = fire->AddComponent<Button>();
        button->onPress.push_back(ButtonBinding::Call(fire, "ArenaGun", "Hold").With(true));
        button->onRelease.push_back(ButtonBinding::Call(fire, "ArenaGun", "Hold").With(false));

        if (extra) extra(scene);
        engine.SetScene(std::move(built));
        bot = std::make_unique<Autoplayer>(5);
        engine.AddSystem(bot.get());
    }
    ~Arena() {
        engine.RemoveSystem(bot.get());
        Input::Reset();
    }

    static void Box(Scene& scene, const char* name, const Vec3& at, const Vec3& size) {
        GameObject* o = scene.CreateObject(name);
        o->transform().SetPosition(at);
        o->AddComponent<BoxCollider>()->size = size;
    }
    bool Run(double seconds, const std::function<bool()>& done) {
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            engine.Frame(1.0 / 60.0);
            if (done()) return true;
        }
        return false;
    }

    PhysicsSystem physics;
    Engine engine{1};
    std::unique_ptr<Autoplayer> bot;
    GameObject* player = nullptr;
    GameObject* enemy = nullptr;
    ArenaGun* gun = nullptr;
    Button* button = nullptr;
};

TEST(BotArena, WalksAroundTheWallToTheEnemyAndShootsItDown) {
    Arena arena;
    const Ref<GameObject> enemy = arena.enemy;
    ASSERT_TRUE(arena.Run(40, [&] { return ArenaTarget::points > 0; })) << "no kill; shots " << arena.gun->shots;
    EXPECT_EQ(ArenaTarget::points, 10);
    arena.engine.Frame(1.0 / 60.0);
    EXPECT_TRUE(enemy.IsNull());
    // It got out from behind the wall (x -8..8 at z 0) rather than shooting into it.
    const Vec3 at = arena.player->transform().position();
    EXPECT_TRUE(std::fabs(at.x) > 8.0f || at.z > 0.5f) << at.x << ", " << at.z;
    // With nothing left on the map it lets go of the fire button.
    arena.Run(1, [] { return false; });
    EXPECT_FALSE(arena.button->IsPressed());
    EXPECT_FALSE(Input::GetButton("FireBullets"));
}

TEST(BotArena, StepsClearOfAWallItsGunIsInBeforeShooting) {
    // A pillar right beside the player takes in its right gun; the enemy is close ahead, in plain
    // view of the middle of its body.
    Arena arena([](Scene& scene) { Arena::Box(scene, "Pillar", {1.2f, 2, -12}, {1.2f, 4, 6}); });
    arena.player->transform().SetPosition({0, 0.05f, -12});
    arena.enemy->transform().SetPosition({0.3f, 0, -4});
    ASSERT_TRUE(arena.Run(15, [&] { return ArenaTarget::points > 0; }))
        << "no kill; shots " << arena.gun->shots << ", into the pillar " << arena.gun->wasted;
    EXPECT_LE(arena.gun->wasted, 2);
}

TEST(BotArena, HoldsFireOnlyWhileFacingTheEnemyInTheOpen) {
    Arena arena;
    // Put the enemy behind the player in the open: it must turn before it fires.
    arena.enemy->transform().SetPosition({0, 0, -20});
    arena.Run(0.05, [] { return false; });
    EXPECT_FALSE(arena.gun->held);
    ASSERT_TRUE(arena.Run(5, [&] { return arena.gun->held; }));
    EXPECT_LT(arena.player->transform().forward().z, -0.95f);
}

TEST(BotArena, AHiddenOrLockedFireButtonIsNotPressed) {
    Arena arena;
    arena.enemy->transform().SetPosition({0, 0, -20});
    arena.button->interactable = false;
    arena.Run(5, [] { return false; });
    EXPECT_FALSE(arena.gun->held);
    EXPECT_TRUE(Input::GetButton("FireBullets"));  // the input-layer button is still held
}

}  // namespace
}  // namespace ms::test
