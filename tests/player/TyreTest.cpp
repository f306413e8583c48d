#include <gtest/gtest.h>

#include <cmath>

#include "CaseName.h"
#include "FrameRunner.h"
#include "game/GameTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physicscomp/PhysicsSystem.h"
#include "platform/physicscomp/Rigidbody.h"
#include "player/TyreMovement.h"

namespace ms {
namespace {

// A body gliding at a set velocity with nothing to touch, and two wheels under it.
struct Wheels {
    explicit Wheels(const Vec3& velocity, float speed = 36.0f) {
        RegisterGameTypes();
        Log::SetStderr(false);
        engine.AddSystem(&physics);
        engine.NewScene("Tyres");
        GameObject* car = engine.ActiveScene()->CreateObject("Car");
        body = car->AddComponent<Rigidbody>();
        body->useGravity = false;
        body->drag = 0.0f;
        for (Transform*& w : wheel) {
            GameObject* o = engine.ActiveScene()->CreateObject("Wheel");
            o->transform().SetParent(&car->transform(), false);
            w = &o->transform();
        }
        tyres = car->AddComponent<TyreMovement>();
        tyres->tyres = {wheel[0], wheel[1]};
        tyres->speed = speed;
        runner.Frames(1);
        body->SetVelocity(velocity);
        start = Time::time();
    }

    // Degrees each wheel has turned about its x axis, 0..360 folded to the signed turn.
    float Turned(int i) const {
        const Quat q = wheel[i]->localRotation();
        return 2.0f * std::atan2(q.x, q.w) * kRad2Deg;
    }

    PhysicsSystem physics;
    Engine engine{1};
    test::FrameRunner runner{engine};
    Rigidbody* body = nullptr;
    TyreMovement* tyres = nullptr;
    Transform* wheel[2] = {};
    double start = 0;
};

struct SpinCase {
    const char* name;
    Vec3 velocity;
    float degreesPerSecond;
};

class TyreSpin : public ::testing::TestWithParam<SpinCase> {};

// Half a second of travel: speed x distance, the same way round whichever way the body goes.
TEST_P(TyreSpin, TurnsWithTheDistanceTravelled) {
    Wheels w(GetParam().velocity);
    const double from = Time::time();
    w.runner.Frames(30);
    const float seconds = float(Time::time() - from);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(w.Turned(i), GetParam().degreesPerSecond * seconds, 0.5f) << "wheel " << i;
}

const SpinCase kSpins[] = {
    {"AtRest", {0, 0, 0}, 0},
    {"TenForward", {0, 0, 10}, 360},  // 10 units a second at 36 degrees a unit
    {"TenBackward", {0, 0, -10}, 360},
    {"FourSideways", {4, 0, 0}, 144},
};
INSTANTIATE_TEST_SUITE_P(Speeds, TyreSpin, ::testing::ValuesIn(kSpins), test::CaseName());

TEST(Tyres, StandStillWhileThePauseHoldsTime) {
    Wheels w({0, 0, 5});
    w.runner.Frames(6);
    const float before = w.Turned(0);
    Time::SetTimeScale(0.0f);
    w.runner.Frames(30);
    EXPECT_FLOAT_EQ(w.Turned(0), before);
    Time::SetTimeScale(1.0f);
}

// Only entries 0 and 1 turn; a third wheel in the list is left alone.
TEST(Tyres, TurnOnlyTheFirstTwoEntries) {
    Wheels w({0, 0, 5});
    GameObject* extra = w.engine.ActiveScene()->CreateObject("Spare");
    w.tyres->tyres.push_back(&extra->transform());
    w.runner.Frames(12);
    EXPECT_GT(w.Turned(0), 10.0f);
    EXPECT_EQ(extra->transform().localRotation().x, 0.0f);
}

}  // namespace
}  // namespace ms
