/*
 * Exercises the robot's close-range powers: the stomp and crouch, which strike targets around the
 * robot, and the kick and whack, which arm a hit volume. A power begins with a press and, except
 * for the crouch, goes on with a separate impact call that the tests make themselves at a chosen
 * moment. Delays in the running scene then end the animation layer, the mute, the volume and the
 * effects, so the tests advance frames and measure game time from the press or the impact.
 */
#include <functional>

#include "combat/CombatDamage.h"
#include "platform/core/Guard.h"
#include "platform/physicscomp/BoxCollider.h"
#include "RobotFixture.h"

namespace ms::playertest {
namespace {

using MeleeTest = RobotFixture;

enum class Power { Stomp, Crouch };

// The press and, for the stomp, its impact event (the crouch does everything at the press), each
// called as the engine calls game code.
void Use(PlayerShootingControls& c, Power p) {
    // Each step has its own guard, so a failure inside StompDamage ends only that call and leaves
    // a log line. The test carries on and can check what the stomp did before it failed.
    if (p == Power::Stomp) {
        GuardedCall(&c, "StompAnim", [&] { c.StompAnim(); });
        GuardedCall(&c, "StompDamage", [&] { c.StompDamage(); });
    } else {
        GuardedCall(&c, "Crouching", [&] { c.Crouching(); });
    }
}
const char* NameOf(Power p) { return p == Power::Stomp ? "stomp" : "crouch"; }

TEST_F(MeleeTest, AreaAttackReachesEnemiesWithin20UnitsOfTheRobot) {
    struct Case {
        Vec3 offset;
        float taken;
    };
    // The offsets bracket the reach: exactly 20 units is still hit, 20.5 is not, and height counts
    // just as sideways distance does.
    const Case cases[] = {
        {{0, 0, 3}, 1000}, {{20, 0, 0}, 1000}, {{0, 0, -20}, 1000}, {{20.5f, 0, 0}, 0}, {{0, 20.5f, 0}, 0},
    };
    for (Power p : {Power::Stomp, Power::Crouch}) {
        SCOPED_TRACE(NameOf(p));
        std::vector<MuscleCarHealthFunctionality*> enemies;
        // Colliders of other tags, the player's own first, are passed over.
        Near("Self", "Player", {0, 0, 0.5f});
        Near("Wall", "Untagged", {1, 0, 0});
        for (const Case& c : cases) enemies.push_back(EnemyAt("Enemy", c.offset));
        Frames(1);

        Use(*controls, p);
        // Enemies were added in the order of the cases, so one index serves both lists.
        for (std::size_t i = 0; i < enemies.size(); ++i) {
            EXPECT_EQ(Taken(enemies[i]), cases[i].taken) << "enemy at offset " << i;
            // Clears this power's enemies, and the frame below completes their removal, so the
            // crouch meets only its own five.
            Destroy(&enemies[i]->gameObject());
        }
        Frames(1);
    }
}

TEST_F(MeleeTest, EnemyWithTwoCollidersInRangeIsHitTwice) {
    MuscleCarHealthFunctionality* enemy = EnemyAt("Enemy", {5, 0, 0});
    // Damage is dealt per collider, not per enemy: the sphere the enemy comes with and this box
    // take 1000 each, 2000 in all.
    enemy->gameObject().AddComponent<BoxCollider>();
    Frames(1);
    Use(*controls, Power::Stomp);
    EXPECT_EQ(Taken(enemy), 2000.0f);
}

TEST_F(MeleeTest, CiviliansInRangeGetTheirHitReaction) {
    CiviliansAI* near = Near("Walker", "Civilian", {0, 0, 8})->AddComponent<CiviliansAI>();
    CiviliansAI* far = Near("Far", "Civilian", {0, 0, 25})->AddComponent<CiviliansAI>();
    Frames(1);
    // One reaction per power makes 2 for the walker at 8 units; the one at 25 lies beyond the
    // reach of 20 and gets none.
    Use(*controls, Power::Stomp);
    Use(*controls, Power::Crouch);
    EXPECT_EQ(near->hits, 2);
    EXPECT_EQ(far->hits, 0);
}

// A traffic car whose damage component sits on a child of the tagged object, then an enemy after it.
TEST_F(MeleeTest, CrouchReachesACarsDamageOnAChildWhileTheStompStopsThere) {
    GameObject* car = Near("Car", "TrafficCar", {4, 0, 0});
    // The tag sits on the parent and the damage component on the child. The stomp looks only on
    // the tagged object itself, while the crouch finds the component below it.
    CarDamage* damage = Make("Body", car->transform().position(), car)->AddComponent<CarDamage>();
    CarDamage* plainCar = Near("PlainCar", "TrafficCar", {-4, 0, 0})->AddComponent<CarDamage>();
    MuscleCarHealthFunctionality* enemy = EnemyAt("Enemy", {0, 0, 6});
    Frames(1);

    Use(*controls, Power::Stomp);
    EXPECT_EQ(damage->taken, 0.0f);
    // The stomp stops at the missing component: what comes after the car in the list is not reached.
    EXPECT_EQ(plainCar->taken, 0.0f);
    EXPECT_EQ(Taken(enemy), 0.0f);
    bool named = false;
    for (const std::string& line : LogLines()) named = named || line.find("CarDamage on 'Car'") != std::string::npos;
    EXPECT_TRUE(named) << "the failure names the missing component";
    // What the stomp did before the damage still stands.
    EXPECT_EQ(SpawnsOf("StompEffect").size(), 1u);
    EXPECT_GE(shake->shakeTimer, 0.0f);

    // The stomp dealt nothing to these three, so the crouch's 1000 is the whole amount on each.
    Use(*controls, Power::Crouch);
    EXPECT_EQ(damage->taken, 1000.0f);
    EXPECT_EQ(plainCar->taken, 1000.0f);
    EXPECT_EQ(Taken(enemy), 1000.0f);

    // The child goes with its parent, so the damage pointer must not be read from here on. With
    // the incomplete car gone the stomp gets through the list, and 1000 from the crouch plus 1000
    // now makes 2000.
    Destroy(car);
    Frames(1);
    Use(*controls, Power::Stomp);
    EXPECT_EQ(plainCar->taken, 2000.0f);
    EXPECT_EQ(Taken(enemy), 2000.0f);
}

TEST_F(MeleeTest, GroundEffectsAppearAtAFixedHeightBelowChild3) {
    struct Case {
        Power power;
        float robotY;
        const char* effect;
        float height;
        Vec3 euler;
        double lifetime;
    };
    const Case cases[] = {
        {Power::Stomp, 3.0f, "StompEffect", 7.8f, {90, 0, 0}, 1.5},
        {Power::Stomp, -40.0f, "StompEffect", 7.8f, {90, 0, 0}, 1.5},
        {Power::Crouch, 25.0f, "CrouchEffect", 7.0f, {0, 0, 0}, 5.0},
        {Power::Crouch, 0.0f, "CrouchEffect", 7.0f, {0, 0, 0}, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(NameOf(c.power)) + " at y " + std::to_string(c.robotY));
        // Two cases share each effect name, so earlier copies must be forgotten for the count of
        // one to hold.
        Spawns().clear();
        robot->transform().SetPosition({kRobotAt.x, c.robotY, kRobotAt.z});
        const Vec3 point = robot->transform().GetChild(3)->position();
        Use(*controls, c.power);

        const std::vector<Spawn> effects = SpawnsOf(c.effect);
        ASSERT_EQ(effects.size(), 1u);
        // Only x and z follow child 3. The height is a constant of the power: a robot at y 3 and
        // one at y -40 both get the stomp effect at 7.8.
        EXPECT_NEAR(Distance(effects[0].position, {point.x, c.height, point.z}), 0.0f, 1e-4f);
        EXPECT_NEAR(Angle(effects[0].rotation, Quat::Euler(c.euler)), 0.0f, 0.01f);
        // Looks 0.1 s before and 0.1 s after the end of the lifetime, so for the stomp at 1.4 s
        // and 1.6 s.
        RunFor(c.lifetime - 0.1);
        EXPECT_EQ(Live(c.effect), 1u);
        RunFor(0.2);
        EXPECT_EQ(Live(c.effect), 0u);
    }
}

TEST_F(MeleeTest, StompTimelineFromPressAndImpact) {
    const double pressed = Time::time();
    controls->StompAnim();
    EXPECT_TRUE(Muted());
    EXPECT_EQ(PowerLayer(), 1.0f);
    EXPECT_EQ(animator->TriggerCount("Stomp"), 1);
    EXPECT_TRUE(controls->stomp);

    RunFor(0.6);  // the clip's impact event
    const double impact = Time::time();
    controls->StompDamage();
    EXPECT_EQ(shake->shakeAmount, 2.0f);
    EXPECT_EQ(shake->shakeTimer, 0.5f);

    // The stomp's two endings run on different clocks: the layer drops 1 s after the impact, about
    // 1.6 s from the press, while the mute lifts 4 s after the press whenever the impact came.
    ASSERT_TRUE(RunUntil(2.0, [&] { return PowerLayer() == 0.0f; }));
    EXPECT_NEAR(Time::time() - impact, 1.0, kFrame + 1e-6);
    ASSERT_TRUE(RunUntil(4.0, [&] { return !Muted(); }));
    EXPECT_NEAR(Time::time() - pressed, 4.0, kFrame + 1e-6);
}

TEST_F(MeleeTest, CrouchTimelineRunsFromThePressWithoutShaking) {
    Frames(2);  // the camera's single creation frame of shaking is over
    // A negative timer means no shake is running. Without this starting point the same check after
    // the press would prove nothing about the crouch.
    ASSERT_LT(shake->shakeTimer, 0.0f);
    const double pressed = Time::time();
    controls->Crouching();
    EXPECT_TRUE(Muted());
    EXPECT_EQ(PowerLayer(), 1.0f);
    EXPECT_EQ(animator->TriggerCount("Crouching"), 1);
    EXPECT_LT(shake->shakeTimer, 0.0f);

    // With no impact event to wait for, the layer and the mute both end 4 s after the press.
    ASSERT_TRUE(RunUntil(5.0, [&] { return PowerLayer() == 0.0f; }));
    EXPECT_NEAR(Time::time() - pressed, 4.0, kFrame + 1e-6);
    EXPECT_FALSE(Muted());
}

// One row per power that arms a volume. The functions take the controls as an argument because the
// table outlives any single test's fixture; stopAfter counts seconds from the impact, not from the
// press.
struct HitPower {
    const char* name;
    void (*press)(PlayerShootingControls&);
    void (*impact)(PlayerShootingControls&);
    const char* trigger;
    GameObject* (*volume)(PlayerShootingControls&);
    GameObject* (*effect)(PlayerShootingControls&);
    double stopAfter;
};
const HitPower kHitPowers[] = {
    {"kick", [](PlayerShootingControls& c) { c.KickAnim(); }, [](PlayerShootingControls& c) { c.KickEffect(); },
     "Hurricane",
     [](PlayerShootingControls& c) { return c.kickCollider.Get(); },
     [](PlayerShootingControls& c) { return c.kickEffect.Get(); }, 0.5},
    {"whack", [](PlayerShootingControls& c) { c.WhackAnim(); }, [](PlayerShootingControls& c) { c.WhackEffect(); },
     "Whack",
     [](PlayerShootingControls& c) { return c.whackCollider.Get(); },
     [](PlayerShootingControls& c) { return c.whackEffect.Get(); }, 1.75},
};

TEST_F(MeleeTest, KickAndWhackArmTheirVolumeFromPressUntilShortlyAfterImpact) {
    for (const HitPower& p : kHitPowers) {
        SCOPED_TRACE(p.name);
        GameObject* volume = p.volume(*controls);
        GameObject* effect = p.effect(*controls);
        p.press(*controls);
        EXPECT_TRUE(volume->activeSelf());
        EXPECT_FALSE(effect->activeSelf());
        EXPECT_TRUE(Muted());
        EXPECT_EQ(PowerLayer(), 1.0f);
        EXPECT_EQ(animator->TriggerCount(p.trigger), 1);

        RunFor(0.3);
        const double impact = Time::time();
        p.impact(*controls);
        EXPECT_TRUE(effect->activeSelf());

        // Stops 0.05 s short of the end to show that nothing is switched off early. For the kick
        // the impact is at 0.3 s, this look at 0.75 s and the end at 0.8 s, when volume, effect,
        // layer and mute all finish together.
        RunFor(p.stopAfter - 0.05);
        EXPECT_TRUE(volume->activeSelf());
        EXPECT_TRUE(effect->activeSelf());
        ASSERT_TRUE(RunUntil(0.2, [&] { return !volume->activeSelf(); }));
        EXPECT_NEAR(Time::time() - impact, p.stopAfter, kFrame + 1e-6);
        EXPECT_FALSE(effect->activeSelf());
        EXPECT_EQ(PowerLayer(), 0.0f);
        EXPECT_FALSE(Muted());
    }
}

TEST_F(MeleeTest, SecondKickLosesItsVolumeWhenTheFirstKickEnds) {
    GameObject* volume = controls->kickCollider.Get();
    GameObject* effect = controls->kickEffect.Get();
    controls->KickAnim();
    RunFor(0.2);
    controls->KickEffect();  // first impact: its stop is due 0.5 s later
    RunFor(0.3);
    controls->KickAnim();  // second kick while the first plays
    EXPECT_EQ(animator->TriggerCount("Hurricane"), 2);
    // The first kick's stop comes at 0.7 s and does not know about the press at 0.5 s, so it
    // disarms the second kick after only 0.2 s and lifts its mute as well.
    ASSERT_TRUE(RunUntil(0.3, [&] { return !volume->activeSelf(); }));
    EXPECT_FALSE(Muted());

    RunFor(0.1);
    controls->KickEffect();  // the second kick's impact shows the effect but does not re-arm
    EXPECT_TRUE(effect->activeSelf());
    EXPECT_FALSE(volume->activeSelf());
    // The second impact at 0.8 s set its own stop for 1.3 s; this looks at 1.35 s.
    RunFor(0.55);
    EXPECT_FALSE(effect->activeSelf());
}

// The kick's hit volume pauses for 1 s after an enemy hit, and the pause outlives the kick: a second
// kick within it hits nothing.
TEST_F(MeleeTest, KickVolumePausesOneSecondAfterAnEnemyHit) {
    GameObject* volume = controls->kickCollider.Get();
    volume->AddComponent<BoxCollider>();
    auto* hitter = volume->AddComponent<CombatDamage>();
    hitter->damage = 40.0f;
    MuscleCarHealthFunctionality* enemy = EnemyAt("Enemy", {0, 0, 1.5f});
    Contact touch;
    touch.collider = enemy->GetComponent<SphereCollider>();
    touch.gameObject = &enemy->gameObject();
    touch.hitObject = &enemy->gameObject();
    // Contacts as the physics step hands them to an armed volume.
    auto contact = [&] {
        // A failed ASSERT leaves only this lambda, so the contact is skipped but the test body
        // continues.
        ASSERT_TRUE(volume->activeInHierarchy());
        GuardedCall(hitter, "OnCollisionEnter", [&] { hitter->OnCollisionEnter(touch); });
    };

    controls->KickAnim();
    contact();
    RunFor(0.2);
    controls->KickEffect();
    RunFor(0.3);
    // At 0.5 s the volume is still armed but paused: the contact is logged as "Before Hit" and
    // goes no further, so the damage stays at 40.
    contact();
    EXPECT_EQ(Taken(enemy), 40.0f);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Before Hit", "After Hit", "Fired Whack Punch", "Before Hit"}));

    ASSERT_TRUE(RunUntil(0.5, [&] { return !volume->activeSelf(); }));
    controls->KickAnim();  // 0.7 s after the hit: still paused
    contact();
    EXPECT_EQ(Taken(enemy), 40.0f);
    // Now 1.05 s after the hit, just past the pause. The second kick had no impact call, so no
    // stop is pending and its volume is still armed for this contact.
    RunFor(0.35);
    contact();
    EXPECT_EQ(Taken(enemy), 80.0f);
}

}  // namespace
}  // namespace ms::playertest
