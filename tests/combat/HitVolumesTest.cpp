/*
 * Checks two kinds of damage volume by placing targets in a small scene and handing the volume
 * contacts through Hit, then reading back what the targets' health components took. CombatDamage
 * is driven by a timed script of touches, because an enemy hit puts it into a one-second pause
 * that later touches may fall into. combat::Destroy is driven by the same contact twice, because
 * it has no pause and deals a fixed amount chosen by the tag of what it meets. Both tables run
 * through one parameterised body per volume, and the tests that follow cover ownership, the logged
 * failure and type lookup.
 */
#include "CaseName.h"
#include "CombatFixture.h"
#include "combat/CombatDamage.h"
#include "combat/Destroy.h"

namespace ms::combattest {
namespace {

// What a melee volume touches:
//   'E' an enemy (tag and health on the object hit)
//   'L' an enemy's limb collider tagged "Enemy" on an untagged body owner that has the health
//   'U' an untagged collider of a body owner tagged "Enemy"
//   'C' a traffic car whose CarDamage sits on a child
struct Touching {
    double at;  // seconds after the first contact
    char what;
};

struct MeleeCase {
    const char* name;
    std::vector<Touching> script;
    // Summed over the tagged enemy and the untagged robot, so one column serves both 'E' and 'L'
    // touches.
    float enemyTakes;
    float carTakes;
    std::vector<std::string> log;  // empty: not checked
};
void PrintTo(const MeleeCase& c, std::ostream* os) { *os << c.name; }

class Melee : public CombatFixture, public ::testing::WithParamInterface<MeleeCase> {};

TEST_P(Melee, PausesOneSecondAfterAnEnemyHitOnly) {
    const MeleeCase& p = GetParam();
    GameObject* fist = Solid("Fist", {0, 20, 0});
    auto* volume = fist->AddComponent<CombatDamage>();
    volume->damage = 30.0f;

    GameObject* enemy = Solid("Enemy", {0, 0, 10}, "Enemy");
    MuscleCarHealthFunctionality* health = AddEnemyHealth(enemy);
    // The arm is untagged while its owner is tagged "Enemy"; RobotArm below is the reverse.
    // Together they show that the melee volume goes by the touched collider's tag, not by the body
    // owner's.
    GameObject* enemyArm = Solid("Arm", {0, 1, 10}, "Untagged", enemy);
    GameObject* robot = Solid("Robot", {5, 0, 10});
    MuscleCarHealthFunctionality* robotHealth = AddEnemyHealth(robot);
    GameObject* robotArm = Solid("RobotArm", {5, 1, 10}, "Enemy", robot);
    GameObject* car = Solid("Car", {10, 0, 10}, "TrafficCar");
    CarDamage* carDamage = Make("Body", {}, "Untagged", car)->AddComponent<CarDamage>();
    Frames(1);

    // Taken after the first frame, so the script's times count from the first contact and not from
    // the start of the engine.
    const double start = Time::time();
    for (const Touching& t : p.script) {
        // Waits only for what is left until this touch, so the overshoot of one wait does not add
        // to the next. Touches must be listed in rising order of time, since a moment already
        // passed cannot be reached again.
        RunFor(start + t.at - Time::time());
        switch (t.what) {
            case 'E': Hit(volume, Touch(enemy)); break;
            case 'L': Hit(volume, Touch(robotArm, robot)); break;
            case 'U': Hit(volume, Touch(enemyArm, enemy)); break;
            case 'C': Hit(volume, Touch(car)); break;
        }
    }
    EXPECT_FLOAT_EQ(Taken(health) + Taken(robotHealth), p.enemyTakes);
    float carTaken = 0.0f;
    for (float d : carDamage->taken) carTaken += d;
    EXPECT_FLOAT_EQ(carTaken, p.carTakes);
    // The whole log is compared, so an extra line fails the case as surely as a missing one.
    if (!p.log.empty()) {
        EXPECT_EQ(LogLines(), p.log);
    }
    EXPECT_FALSE(Gone(volume));
}

// The second contact still logs "Before Hit" but goes no further: the pause is checked after that
// line and before "After Hit".
const std::vector<std::string> kFirstHitThenPaused = {"Before Hit", "After Hit", "Fired Whack Punch", "Before Hit"};

// With 30 damage per hit, touches at 0, 0.5 and 2.0 seconds take 30 + 0 + 30 = 60, as the middle
// one falls in the pause. The cases at 0.98 and 1.02 pin the end of the pause from both sides.
// Three car touches within 0.2 seconds take 90, so cars start no pause, yet a car touched during
// an enemy's pause takes nothing. In the last case the untagged limb logs a hit without the punch
// event, and the enemy touched 0.1 seconds later is still hurt.
INSTANTIATE_TEST_SUITE_P(
    Cases, Melee,
    ::testing::Values(MeleeCase{"EnemyTwiceHalfASecondApart", {{0, 'E'}, {0.5, 'E'}}, 30, 0, kFirstHitThenPaused},
                      MeleeCase{"EnemyAgainJustBeforeTheSecondEnds", {{0, 'E'}, {0.98, 'E'}}, 30, 0, {}},
                      MeleeCase{"EnemyAgainOnceTheSecondHasPassed", {{0, 'E'}, {1.02, 'E'}}, 60, 0, {}},
                      MeleeCase{"EnemyAgainAfterTwoSeconds", {{0, 'E'}, {0.5, 'E'}, {2.0, 'E'}}, 60, 0, {}},
                      MeleeCase{"CarDuringThePause", {{0, 'E'}, {0.5, 'C'}}, 30, 0, kFirstHitThenPaused},
                      MeleeCase{"CarsAtEveryContact", {{0, 'C'}, {0.1, 'C'}, {0.2, 'C'}}, 0, 90, {}},
                      MeleeCase{"CarStartsNoPause", {{0, 'C'}, {0.1, 'E'}}, 30, 30, {}},
                      MeleeCase{"EnemyTagOnTheTouchedLimb", {{0, 'L'}, {0.5, 'L'}}, 30, 0, kFirstHitThenPaused},
                      MeleeCase{"UntaggedLimbOfAnEnemyIsNoHit",
                                {{0, 'U'}, {0.1, 'E'}},
                                30,
                                0,
                                {"Before Hit", "After Hit", "Before Hit", "After Hit", "Fired Whack Punch"}}),
    test::CaseName());

// What a contact damage volume runs into.
enum class Health { None, Enemy, CarOnSelf, CarOnChild, Tank, Civilian };

struct VolumeCase {
    const char* name;
    const char* tag;
    Health health;
    float takes;  // by the health component present (a civilian counts hits)
    float playerTakes;
};
void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.name; }

class ContactVolume : public CombatFixture, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(ContactVolume, FixedAmountByTagAtEveryContact) {
    const VolumeCase& p = GetParam();
    GameObject* spikes = Solid("Spikes", {0, 20, 0});
    auto* volume = spikes->AddComponent<combat::Destroy>();
    GameObject* target = Solid("Target", {0, 0, 10}, p.tag);
    // At most one of these is set by the switch below; all stay null for Health::None.
    MuscleCarHealthFunctionality* enemy = nullptr;
    CarDamage* car = nullptr;
    EnemyTank* tank = nullptr;
    CiviliansAI* civilian = nullptr;
    switch (p.health) {
        case Health::None: break;
        case Health::Enemy: enemy = AddEnemyHealth(target); break;
        case Health::CarOnSelf: car = target->AddComponent<CarDamage>(); break;
        case Health::CarOnChild: car = Make("Body", {}, "Untagged", target)->AddComponent<CarDamage>(); break;
        case Health::Tank: tank = AddTankHealth(target); break;
        case Health::Civilian: civilian = target->AddComponent<CiviliansAI>(); break;
    }
    auto total = [](const std::vector<float>& v) {
        float s = 0.0f;
        for (float d : v) s += d;
        return s;
    };
    // Captures by reference and reads the component afresh at each call, so it gives the running
    // total after the first and after the second contact.
    auto amount = [&]() -> float {
        if (enemy) return Taken(enemy);
        if (car) return total(car->taken);
        if (tank) return Taken(tank);
        if (civilian) return static_cast<float>(civilian->hits);
        return 0.0f;
    };

    Hit(volume, Touch(target));
    EXPECT_FLOAT_EQ(amount(), p.takes);
    EXPECT_FLOAT_EQ(PlayerTaken(), p.playerTakes);
    // Puts the second contact in a later frame, so it cannot pass for a repeat within the same
    // step.
    Frames(2);
    Hit(volume, Touch(target));  // no pause: a new contact acts again
    // Totals add up over both contacts: an enemy stands at 100 after the first and 200 after the
    // second, the player at 120 and then 240.
    EXPECT_FLOAT_EQ(amount(), 2 * p.takes);
    EXPECT_FLOAT_EQ(PlayerTaken(), 2 * p.playerTakes);
    EXPECT_FALSE(Gone(volume));
}

// The tag picks which component is looked for, and having one is not enough: an untagged object
// with enemy health and a "TrafficCar" with CarDamage on itself both take 0. For "Car" the
// component must sit on the object itself, so one on a child is not found.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContactVolume,
    ::testing::Values(VolumeCase{"Enemy", "Enemy", Health::Enemy, 100, 0},
                      VolumeCase{"CarOnItself", "Car", Health::CarOnSelf, 100, 0},
                      VolumeCase{"CarWithDamageOnAChildIsUnhurt", "Car", Health::CarOnChild, 0, 0},
                      VolumeCase{"TrafficCarTagIsNotCar", "TrafficCar", Health::CarOnSelf, 0, 0},
                      VolumeCase{"Tank", "EnemyTank", Health::Tank, 100, 0},
                      VolumeCase{"Civilian", "Civilian", Health::Civilian, 1, 0},
                      VolumeCase{"Player", "Player", Health::None, 0, 120},
                      VolumeCase{"UntaggedWithHealth", "Untagged", Health::Enemy, 0, 0}),
    test::CaseName());

// The truck's crush volume hangs under the truck (tagged "Player"): the truck catching up with it
// in a crash is no hit, while another player body it runs into still is.
TEST_F(CombatFixture, ContactVolumeSparesTheBodyCarryingIt) {
    GameObject* truck = Solid("Truck", {0, 0, 10}, "Player");
    auto* volume = Solid("CrushVolume", {0, 0, 13}, "Untagged", truck)->AddComponent<combat::Destroy>();
    Hit(volume, Touch(truck));
    EXPECT_FLOAT_EQ(PlayerTaken(), 0);
    // The same tag on a body outside the volume's own parent chain costs the player 120, so it is
    // the carrying body that is spared and not the "Player" tag.
    Hit(volume, Touch(Solid("Robot", {0, 0, 20}, "Player")));
    EXPECT_FLOAT_EQ(PlayerTaken(), 120);
}

// Run with TEST_F on a parameterised fixture, so there is no table row here and GetParam must not
// be called.
TEST_F(ContactVolume, MissingComponentIsLoggedByName) {
    auto* volume = Solid("Spikes", {0, 20, 0})->AddComponent<combat::Destroy>();
    GameObject* car = Solid("Sedan", {0, 0, 10}, "Car");
    Make("Body", {}, "Untagged", car)->AddComponent<CarDamage>();
    Hit(volume, Touch(car));
    EXPECT_TRUE(LogHas("MissingReferenceException in Destroy.OnCollisionEnter on 'Spikes': CarDamage on 'Sedan' is missing"));
}

TEST_F(ContactVolume, RegisteredUnderItsOwnName) {
    // Scene data names the volume "Destroy"; the engine's removal call is untouched by it.
    const TypeInfo* type = TypeInfo::Find("Destroy");
    // Stops the test on a failed lookup, before the pointer is compared.
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type, &combat::Destroy::StaticType());
    GameObject* o = Make("Doomed", {});
    ::ms::Destroy(o);
    // Holds right after the call, with no frame run in between.
    EXPECT_TRUE(o->IsPendingRemoval());
}

}  // namespace
}  // namespace ms::combattest
