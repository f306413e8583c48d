// The truck's tactics on an open floor: a stand-in truck that the panel's pedals and steering
// buttons drive, an enemy on the minimap, and the panel's weapon buttons noting how they are used.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "bot/Autoplayer.h"
#include "platform/core/AssetTypes.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/Physics.h"
#include "platform/physicscomp/PhysicsSystem.h"
#include "platform/physicscomp/SphereCollider.h"
#include "platform/standins/MiniMap.h"
#include "platform/standins/MiniMapIcon.h"
#include "platform/standins/StandInTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiTypes.h"

namespace ms::test {
namespace {

// Drives its object from the pedal and steering buttons as they are held: 10 units per second
// forward on the accelerator, 4 back on the brake, turning 70 degrees a second while it rolls.
class ArenaTruck : public Component {
    MS_COMPONENT(ArenaTruck, Component)
public:
    // Nothing is exposed by name here; the arena's constructor fills in the button references
    // directly.
    static void Bind(TypeBuilder<ArenaTruck>&) {}
    void Update() override {
        const float dt = Time::deltaTime();
        // The accelerator wins when both pedals are held, and with neither held the truck stops at
        // once, without coasting.
        const float speed = accel->IsPressed() ? 10.0f : (brake->IsPressed() ? -4.0f : 0.0f);
        // Holding both steering buttons cancels out to 0.
        const float steer = (right->IsPressed() ? 1.0f : 0.0f) - (left->IsPressed() ? 1.0f : 0.0f);
        Transform& t = transform();
        // A standing truck cannot turn, so a driver has to roll to bring its nose round. In
        // reverse the sign flips, as with real wheels. One frame at 60 per second turns it by 70 /
        // 60, about 1.17 degrees.
        if (speed != 0.0f) {
            t.SetRotation(Quat::AngleAxis(steer * 70.0f * dt * (speed > 0 ? 1.0f : -1.0f), Vec3::Up()) * t.rotation());
        }
        // The turn above comes first, so this step already follows the new facing. The truck is
        // moved through its transform and has no collider, so neither the ground nor the enemy
        // holds it back.
        t.SetPosition(t.position() + t.forward() * speed * dt);
    }
    // Update reads these without a check, so they must be set before the first frame.
    Ref<Button> accel, brake, left, right;
};

// Notes how often a button was pressed and whether it is held.
class ArenaWeapon : public Component {
    MS_COMPONENT(ArenaWeapon, Component)
public:
    // Weapon() binds the click by the strings "ArenaWeapon" and "Down", so the name given here has
    // to match them.
    static void Bind(TypeBuilder<ArenaWeapon>& t) { t.Method("Down", &ArenaWeapon::Down); }
    void Down() { ++presses; }
    int presses = 0;
};

// The constructor builds the scene apart from the engine and hands it over at the end, followed by
// the bot. The raw pointers kept here stay valid across that move, because only the owning pointer
// changes hands.
struct TruckArena {
    TruckArena() {
        Log::SetStderr(false);
        // Input is reached through static calls, so it is reset here and again in the destructor
        // to keep held buttons from carrying over between tests.
        Input::Reset();
        RegisterPhysicsTypes();
        RegisterStandInTypes();
        RegisterUiTypes();
        RegisterComponent<ArenaTruck>();
        RegisterComponent<ArenaWeapon>();
        // Assets are also reached statically and can outlast one arena, so the sprite is added
        // only when an earlier test has not done so already.
        if (!Assets::Find(AssetKind::Sprite, "icon_enemy")) Assets::Add(std::make_unique<Sprite>("icon_enemy"));
        engine.AddSystem(&physics);
        auto built = std::make_unique<Scene>("TruckArena");
        Scene& scene = *built;
        scene.BeginBuild();
        GameObject* ground = scene.CreateObject("Ground");
        // The box is 1 high and centred at -0.5, which puts its top at height 0.
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {200, 1, 200};

        truck = scene.CreateObject("Truck");
        enemy = scene.CreateObject("Tank");
        enemy->transform().SetPosition({30, 0, -25});  // behind and to the right
        enemy->AddComponent<SphereCollider>()->center = {0, 1, 0};
        enemy->AddComponent<MiniMapIcon>()->sprite = static_cast<const Sprite*>(Assets::Find(AssetKind::Sprite, "icon_enemy"));

        GameObject* hud = scene.CreateObject("HUD");
        scene.CreateObject("MiniMapPanel", &hud->transform())->AddComponent<MiniMap>()->target = &truck->transform();
        // Pedal and Weapon create their objects under this panel, so it must be set before the
        // first call to either.
        panel = scene.CreateObject("BikeControls", &hud->transform());
        auto* driver = truck->AddComponent<ArenaTruck>();
        driver->accel = Pedal("AccelPedal");
        driver->brake = Pedal("BrakePedal");
        driver->left = Pedal("SteerLeft");
        driver->right = Pedal("SteerRight");
        guns[0] = Pedal("GunButton");
        guns[1] = Pedal("GunButton1");
        missile = Weapon("MissileButton");
        truckGun = Weapon("TruckGunButton");
        engine.SetScene(std::move(built));
        bot = std::make_unique<Autoplayer>(3);
        engine.AddSystem(bot.get());
    }
    ~TruckArena() {
        // The engine holds only a raw pointer to the bot, and the bot is destroyed before the
        // engine, so it has to be taken out first.
        engine.RemoveSystem(bot.get());
        Input::Reset();
    }

    // No click handler is attached: these buttons are read through IsPressed while held.
    Button* Pedal(const char* name) {
        return panel->scene()->CreateObject(name, &panel->transform())->AddComponent<Button>();
    }
    ArenaWeapon* Weapon(const char* name) {
        GameObject* o = panel->scene()->CreateObject(name, &panel->transform());
        auto* w = o->AddComponent<ArenaWeapon>();
        o->AddComponent<Button>()->onClick.push_back(ButtonBinding::Call(o, "ArenaWeapon", "Down"));
        return w;
    }
    // Degrees from the truck's facing to the enemy.
    float Bearing() const {
        const Transform& t = truck->transform();
        Vec3 to = enemy->transform().position() - t.position();
        to.y = 0;
        // Positive is to the right, 0 is straight ahead. At the start the offset is (30, 0, -25),
        // so atan2(30, -25) gives about 130 degrees.
        return std::atan2(Dot(to, t.right()), Dot(to, t.forward())) * kRad2Deg;
    }
    float Distance() const {
        Vec3 to = enemy->transform().position() - truck->transform().position();
        to.y = 0;
        return to.Length();
    }

    // Declared before the engine so that it is destroyed after it; the engine keeps a pointer to
    // it.
    PhysicsSystem physics;
    Engine engine{1};
    std::unique_ptr<Autoplayer> bot;
    GameObject* truck = nullptr;
    GameObject* enemy = nullptr;
    GameObject* panel = nullptr;
    Button* guns[2] = {nullptr, nullptr};
    ArenaWeapon* missile = nullptr;
    ArenaWeapon* truckGun = nullptr;
};

TEST(TruckArena, TurnsRoundDrivesIntoTheEnemyAndFiresOnlyAtItAhead) {
    TruckArena arena;
    bool reached = false;
    int gunFrames = 0, offAimFrames = 0, unevenFrames = 0;
    // At most 1200 frames, or 20 seconds. The enemy starts about 39 units off, so at 10 units per
    // second coming within 5 takes at least 3.4 seconds, plus the time spent turning.
    for (int f = 0; f < 20 * 60 && !reached; ++f) {
        arena.engine.Frame(1.0 / 60.0);
        if (arena.guns[0]->IsPressed() != arena.guns[1]->IsPressed()) ++unevenFrames;
        if (arena.guns[0]->IsPressed()) {
            ++gunFrames;
            // Aim is judged after the frame has moved the truck, with 12 degrees allowed to either
            // side.
            if (std::fabs(arena.Bearing()) > 12.0f) ++offAimFrames;
        }
        reached = arena.Distance() < 5.0f;  // the bar is 3.5 ahead of a real truck's middle
    }
    ASSERT_TRUE(reached) << "still " << arena.Distance() << " away";
    EXPECT_STREQ(arena.bot->ActiveTactics(), "truck");
    // Without this, a bot that never fired would pass the aim check below.
    EXPECT_GT(gunFrames, 0);
    EXPECT_EQ(offAimFrames, 0);
    EXPECT_EQ(unevenFrames, 0);  // letting go of one gun stops both, so they go together
    EXPECT_GE(arena.truckGun->presses, 1);
    EXPECT_GE(arena.missile->presses, 1);
}

TEST(TruckArena, LetsGoOfTheGunsButDrivesOnOnceNothingIsLeft) {
    TruckArena arena;
    arena.enemy->transform().SetPosition({0, 0, 30});  // straight ahead
    // In half a second the truck covers at most 5 units, so the enemy is still about 25 ahead when
    // the guns are checked.
    for (int f = 0; f < 30; ++f) arena.engine.Frame(1.0 / 60.0);
    ASSERT_TRUE(arena.guns[0]->IsPressed());
    Destroy(arena.enemy);
    // A few frames let the removal take effect and the bot respond to it.
    for (int f = 0; f < 3; ++f) arena.engine.Frame(1.0 / 60.0);
    EXPECT_FALSE(arena.guns[0]->IsPressed());
    EXPECT_FALSE(arena.guns[1]->IsPressed());
    EXPECT_TRUE(arena.truck->GetComponent<ArenaTruck>()->accel->IsPressed());
}

}  // namespace
}  // namespace ms::test
