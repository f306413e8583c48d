/*
 * Drives a truck built from the game's own scene data over simple floors and blocks, and checks
 * how it settles, climbs, lands, rights itself, steers, brakes and repeats. The scene file is
 * parsed once, and its fields are written into fresh components by name through the type
 * information. Each truck is assembled while inactive, then switched on and left to settle, so a
 * test starts from rest. Tests then hold inputs or set the body's pose and speed, step frames at
 * 60 a second, and read position, tilt and wheel contact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "CaseName.h"
#include "GameplayFixture.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/PhysicsScene.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/standins/VehicleController.h"

namespace ms {
namespace {

using test::GameplayFixture;
using Json = nlohmann::json;

// The level's truck as its scene data makes it: the /Bike object's body, colliders and vehicle
// settings, so these tests drive what the player drives.
const Json& BikeData() {
    // A function-local static runs the lambda on the first call only, so later trucks reuse the
    // same data without reading the file again. The lambda returns a copy of the matching object,
    // so the rest of the parsed scene can be freed.
    static const Json bike = [] {
        std::ifstream in(std::string(MECHSHIFT_SOURCE_DATA_DIR) + "/scenes/GamePlay.json");
        const Json scene = Json::parse(in);
        for (const Json& o : scene["objects"])
            if (o.value("name", "") == "Bike") return o;
        ADD_FAILURE() << "no /Bike in GamePlay.json";
        return Json::object();
    }();
    return bike;
}

// Finds the field by name in the component's type information, takes its address inside this
// component and writes through a pointer cast chosen by the field's kind. The cast has to match
// the kind, since the address itself carries no type. An unknown name fails the test, so a renamed
// field cannot quietly keep its default.
void SetField(Component& c, const std::string& name, const Json& value) {
    const FieldInfo* f = c.Type().FindField(name);
    ASSERT_NE(f, nullptr) << name;
    void* at = f->In(&c);
    const auto vec = [](const Json& v) { return Vec3{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}; };
    switch (f->type->kind) {
        case FieldKind::Float: *static_cast<float*>(at) = value.get<float>(); break;
        case FieldKind::Bool: *static_cast<bool*>(at) = value.get<bool>(); break;
        case FieldKind::String: *static_cast<std::string*>(at) = value.get<std::string>(); break;
        case FieldKind::Vector: *static_cast<Vec3*>(at) = vec(value); break;
        // Array fields are handled as lists of vectors only. The list is cleared first so that the
        // data replaces the component's defaults and is not added to them.
        case FieldKind::Array: {
            auto& list = *static_cast<std::vector<Vec3>*>(at);
            list.clear();
            for (const Json& v : value) list.push_back(vec(v));
            break;
        }
        default: FAIL() << name << ": not a kind this fixture reads";
    }
}

void ApplyFields(Component& c, const Json& component) {
    if (!component.contains("fields")) return;
    // Keys that begin with two slashes are notes in the data, not fields, and are skipped. The
    // rfind call with position 0 tests only the start of the name.
    for (const auto& [name, value] : component["fields"].items())
        if (name.rfind("//", 0) != 0) SetField(c, name, value);
}

struct Truck : GameplayFixture {
    explicit Truck(const Vec3& at = {0, 0, 0}, float yaw = 0) {
        GameObject* floor = scene().CreateObject("Floor");
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {400, 1, 400};
        truck = scene().CreateObject("Truck");
        truck->SetActive(false);  // the settings go in before the vehicle is made
        truck->transform().SetPosition(at);
        truck->transform().SetEulerAngles({0, yaw, 0});
        // Components of other types in the data are ignored. Body and vehicle are remembered as
        // they are added, and stay null if the data has none. There may be several box colliders,
        // and each gets its own settings.
        for (const Json& c : BikeData()["components"]) {
            const std::string type = c["type"];
            if (type == "Rigidbody") ApplyFields(*(body = truck->AddComponent<Rigidbody>()), c);
            if (type == "BoxCollider") ApplyFields(*truck->AddComponent<BoxCollider>(), c);
            if (type == "VehicleController") ApplyFields(*(vehicle = truck->AddComponent<VehicleController>()), c);
        }
        truck->SetActive(true);
        Settle();
    }

    // 90 frames are 1.5 seconds. The constructor calls this, so a truck created above the floor
    // has already dropped by the time a test gets it.
    void Settle() { Frames(90); }
    // The position is the block's centre, so a block standing on the floor needs a y of half its
    // height.
    BoxCollider* AddBlock(const Vec3& center, const Vec3& size) {
        GameObject* o = scene().CreateObject("Block");
        o->transform().SetPosition(center);
        o->AddComponent<BoxCollider>()->size = size;
        return o->GetComponent<BoxCollider>();
    }
    // Rounds to the nearest frame, so a product that lands just under a whole number does not lose
    // one.
    void Seconds(float s) { Frames(int(std::lround(s * 60.0f))); }
    Vec3 Position() const { return truck->transform().position(); }
    // Gives the height component of the truck's own up axis: 1 when level, 0 on its side, -1 on
    // its roof. The tests' limit of 0.95 allows a tilt of about 18 degrees.
    float Up() const { return (truck->transform().rotation() * Vec3::Up()).y; }

    GameObject* truck = nullptr;
    Rigidbody* body = nullptr;
    VehicleController* vehicle = nullptr;
};

TEST(Vehicle, SettlesOnItsFourWheelsWithTheOriginOnTheGround) {
    Truck t({0, 0.5f, 0});
    ASSERT_NE(t.vehicle, nullptr);
    ASSERT_TRUE(t.vehicle->HasVehicle());
    EXPECT_EQ(t.vehicle->wheelsOnGround, 4);
    EXPECT_NEAR(t.Position().y, 0.0f, 0.1f);
    EXPECT_NEAR(t.body->velocity.Length(), 0.0f, 0.05f);
}

struct KerbCase {
    const char* name;
    float height;
};

class VehicleKerb : public ::testing::TestWithParam<KerbCase> {};

// A raised block across the road ahead: the truck drives up onto it and on, upright.
TEST_P(VehicleKerb, DrivesUpOntoIt) {
    const float h = GetParam().height;
    Truck t({0, 0, -8});
    // The block is 200 long and centred at z = 105, so its near edge is at z = 5, 13 ahead of the
    // truck's origin. Centring it at half of h puts its top at h, the height the truck must end
    // at.
    t.AddBlock({0, h * 0.5f, 105}, {30, h, 200});
    Input::SetButton("Accelerate", true);
    t.Seconds(4);
    EXPECT_GT(t.Position().z, 20.0f) << "held at the kerb";
    EXPECT_NEAR(t.Position().y, h, 0.25f);
    EXPECT_GT(t.Up(), 0.95f);
    EXPECT_EQ(t.vehicle->wheelsOnGround, 4);
}

// The district's pavements stand 0.1 proud of the road; the robot steps up 0.35.
const KerbCase kKerbs[] = {{"Pavement", 0.1f}, {"RaisedKerb", 0.35f}};
INSTANTIATE_TEST_SUITE_P(Heights, VehicleKerb, ::testing::ValuesIn(kKerbs), test::CaseName());

// The constructor has already let the truck fall from 6 and settle, so the jump itself comes from
// the velocity set below: 4 upward and 12 forward.
TEST(Vehicle, LandsAJumpOnItsWheels) {
    Truck t({0, 6, 0});
    t.Frames(1);
    t.body->SetVelocity({0, 4, 12});
    t.Seconds(4);
    EXPECT_GT(t.Up(), 0.95f);
    EXPECT_EQ(t.vehicle->wheelsOnGround, 4);
    EXPECT_NEAR(t.Position().y, 0.0f, 0.15f);
}

struct RollCase {
    const char* name;
    Vec3 euler;
    Vec3 spin;  // radians per second, given as it lands
};

class VehicleRoll : public ::testing::TestWithParam<RollCase> {};

// However it comes down, once it has stopped it stands on its wheels again within a few seconds.
TEST_P(VehicleRoll, ComesToRestUpright) {
    // The truck settles on its wheels first and is then lifted to 4 and turned. One frame passes
    // before the spin is set, and the 8 seconds cover the fall, coming to rest and righting.
    Truck t;
    t.truck->transform().SetPosition({0, 4, 0});
    t.truck->transform().SetEulerAngles(GetParam().euler);
    t.Frames(1);
    t.body->SetAngularVelocity(GetParam().spin);
    t.Seconds(8);
    EXPECT_GT(t.Up(), 0.95f);
    EXPECT_TRUE(t.vehicle->upright);
    EXPECT_EQ(t.vehicle->wheelsOnGround, 4);
    EXPECT_LT(t.body->velocity.Length(), 0.3f);
}

// Angles are in degrees. A spin of 9 radians per second is about 1.4 turns each second.
const RollCase kRolls[] = {
    {"OnItsRoof", {0, 0, 180}, {}},
    {"OnItsSide", {0, 0, 90}, {}},
    {"RollingOver", {0, 30, 0}, {0, 0, 9}},
    {"NoseDown", {90, 0, 0}, {}},
};
INSTANTIATE_TEST_SUITE_P(Landings, VehicleRoll, ::testing::ValuesIn(kRolls), test::CaseName());

TEST(Vehicle, RightingKeepsItsHeadingAndPlace) {
    Truck t;
    // Wedged on its side between two walls, it cannot roll back by itself.
    t.AddBlock({-3.2f, 2, 30}, {1, 4, 10});
    // The walls' inner faces are at x = -2.7 and 2.7, which leaves a gap of 5.4. They reach from
    // the floor to height 4.
    t.AddBlock({3.2f, 2, 30}, {1, 4, 10});
    t.truck->transform().SetPosition({0, 2.4f, 30});
    t.truck->transform().SetEulerAngles({0, 0, 90});
    t.Seconds(6);
    EXPECT_GT(t.Up(), 0.95f);
    EXPECT_NEAR(t.Position().x, 0.0f, 1.0f);
    EXPECT_NEAR(t.Position().z, 30.0f, 1.0f);
    const Vec3 f = t.truck->transform().forward();
    EXPECT_GT(f.z, 0.95f) << "heading lost";
}

TEST(Vehicle, StaysInsideItsBounds) {
    Truck t({0, 0, 0}, 90);
    t.vehicle->boundsCenter = {0, 0, 0};
    t.vehicle->boundsExtents = {20, 10, 20};
    Input::SetButton("Accelerate", true);
    float farthest = 0;
    // The position is sampled on each frame, because an overshoot that was pulled back later would
    // not show in the final position.
    for (int i = 0; i < 8 * 60; ++i) {
        t.Frames(1);
        farthest = std::max(farthest, std::abs(t.Position().x));
    }
    // Held at each fixed step: one step's travel at top speed is the most it gets past.
    EXPECT_LE(farthest, 20.0f + t.vehicle->maxSpeed * 0.02f);
    EXPECT_GT(farthest, 19.0f) << "never reached the edge";
    // Dropped below the area, it is put back where it last stood on its wheels.
    Input::SetButton("Accelerate", false);
    t.Seconds(2);
    const Vec3 stood = t.Position();
    // The area reaches down to 0 - 10 = -10, so a height of -30 is well below it. Keeping x and z
    // the same means that only the height is out of bounds.
    t.truck->transform().SetPosition({stood.x, -30, stood.z});
    t.Seconds(3);
    EXPECT_NEAR(t.Position().x, stood.x, 1.0f);
    EXPECT_NEAR(t.Position().y, 0.0f, 0.3f);
}

// A null axis or button is not held. A forward of 0 would skip the speed check, but a sideways of
// 0 is checked: the truck must then stay within 0.2 of its line.
struct ControlCase {
    const char* name;
    const char* axis = nullptr;  // input axis and value held
    float axisValue = 0;
    const char* button = nullptr;  // input button held
    const char* steerButton = nullptr;
    float forward = 0;  // sign of the speed reached
    float sideways = 0;  // sign of the x reached
};

class VehicleControls : public ::testing::TestWithParam<ControlCase> {};

TEST_P(VehicleControls, DriveIt) {
    const ControlCase& c = GetParam();
    Truck t;
    if (c.axis) Input::SetAxis(c.axis, c.axisValue);
    if (c.button) Input::SetButton(c.button, true);
    if (c.steerButton) Input::SetButton(c.steerButton, true);
    t.Seconds(3);
    const float speed = t.vehicle->forwardSpeed;
    const Vec3 p = t.Position();
    if (c.forward > 0) { EXPECT_GT(speed, 10.0f); }
    if (c.forward < 0) { EXPECT_LT(speed, -3.0f); }
    if (c.sideways > 0) { EXPECT_GT(p.x, 3.0f); }
    if (c.sideways < 0) { EXPECT_LT(p.x, -3.0f); }
    if (c.sideways == 0) { EXPECT_NEAR(p.x, 0.0f, 0.2f); }
}

// Accelerate and Brake appear both as buttons and as axes, and both ways must work. The steering
// rows also hold the accelerator, since the truck has to move to change its x. KeyD, for example,
// holds Horizontal at 1 with Accelerate and expects a speed above 10 and an x above 3.
const ControlCase kControls[] = {
    {"KeyW", "Vertical", 1, nullptr, nullptr, 1, 0},
    {"KeyS", "Vertical", -1, nullptr, nullptr, -1, 0},
    {"GasPedal", nullptr, 0, "Accelerate", nullptr, 1, 0},
    {"BrakePedalReversesFromRest", nullptr, 0, "Brake", nullptr, -1, 0},
    {"RightTrigger", "Accelerate", 1, nullptr, nullptr, 1, 0},
    {"LeftTrigger", "Brake", 1, nullptr, nullptr, -1, 0},
    {"SteerRightButton", nullptr, 0, "Accelerate", "SteerRight", 1, 1},
    {"SteerLeftButton", nullptr, 0, "Accelerate", "SteerLeft", 1, -1},
    {"KeyD", "Horizontal", 1, "Accelerate", nullptr, 1, 1},
    {"StickLeft", "Horizontal", -1, "Accelerate", nullptr, 1, -1},
};
INSTANTIATE_TEST_SUITE_P(Inputs, VehicleControls, ::testing::ValuesIn(kControls), test::CaseName());

TEST(Vehicle, BrakeStopsItBeforeItReverses) {
    Truck t;
    Input::SetButton("Accelerate", true);
    t.Seconds(3);
    Input::SetButton("Accelerate", false);
    Input::SetButton("Brake", true);
    const float z0 = t.Position().z;
    float slowest = t.vehicle->forwardSpeed;
    bool stopped = false;
    for (int i = 0; i < 6 * 60 && !stopped; ++i) {
        t.Frames(1);
        // Compares with the lowest speed so far, not the previous frame's, so a slow creep upward
        // is caught too. With a lowest speed of 10, a reading of 10.1 passes and 10.2 fails.
        ASSERT_LE(t.vehicle->forwardSpeed, slowest + 0.15f) << "sped up under the brake";
        slowest = std::min(slowest, t.vehicle->forwardSpeed);
        stopped = t.vehicle->forwardSpeed < 0.5f;
    }
    ASSERT_TRUE(stopped);
    // Travelling at least 5 more units shows that the brake slows the truck over a distance and
    // does not stop it dead.
    EXPECT_GT(t.Position().z, z0 + 5.0f);
    t.Seconds(2);
    EXPECT_LT(t.vehicle->forwardSpeed, -2.0f) << "held brake reverses once stopped";
}

// A change of form switches the truck off and on; it must drive again afterwards.
TEST(Vehicle, DrivesAgainAfterItsObjectWasSwitchedOff) {
    Truck t;
    t.truck->SetActive(false);
    t.Frames(5);
    // Switching the object off must take its vehicle out of the physics world, and switching it on
    // must add exactly one back.
    EXPECT_EQ(PhysicsSystem::Active()->World().VehicleCount(), 0u);
    t.truck->SetActive(true);
    Input::SetButton("Accelerate", true);
    t.Seconds(2);
    EXPECT_EQ(PhysicsSystem::Active()->World().VehicleCount(), 1u);
    EXPECT_GT(t.vehicle->forwardSpeed, 8.0f);
}

// The same inputs give the same drive, to the bit.
TEST(Vehicle, RepeatsExactlyForTheSameInputs) {
    const auto drive = [] {
        Truck t;
        t.AddBlock({0, 0.15f, 25}, {40, 0.3f, 6});
        std::vector<float> trace;
        for (int i = 0; i < 10 * 60; ++i) {
            // Dividing by 90 makes phases of 1.5 seconds: two accelerating, then one braking,
            // repeating every 270 frames. Frame 200 gives 200 / 90 = 2, so it brakes. The steering
            // wave repeats about every 314 frames, so the two patterns drift against each other.
            Input::SetButton("Accelerate", (i / 90) % 3 != 2);
            Input::SetButton("Brake", (i / 90) % 3 == 2);
            Input::SetAxis("Horizontal", std::sin(float(i) * 0.02f));
            t.Frames(1);
            const Vec3 p = t.Position();
            trace.insert(trace.end(), {p.x, p.y, p.z, t.truck->transform().rotation().y});
        }
        // Input is shared static state, so it is cleared here to start the next drive with nothing
        // held.
        Input::Reset();
        return trace;
    };
    const std::vector<float> a = drive();
    const std::vector<float> b = drive();
    ASSERT_EQ(a.size(), b.size());
    // Each frame adds four values, so a reported index of 1203 means frame 300 and its last value,
    // the y component of the rotation quaternion.
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "differs at value " << i;
}

}  // namespace
}  // namespace ms
