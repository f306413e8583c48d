#include <gtest/gtest.h>

#include <cmath>

#include "CaseName.h"
#include "FrameRunner.h"
#include "game/GameTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physicscomp/PhysicsSystem.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/view/ParticleBurst.h"
#include "player/TyreMovement.h"
#include "player/TyreSmoke.h"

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

struct SlipCase {
    const char* name;
    Vec3 velocity;   // the body faces +z
    float lastForward;
    float yawRate;   // degrees a second
    float atLeast, atMost;
};

class TyreSlip : public ::testing::TestWithParam<SlipCase> {};

TEST_P(TyreSlip, ComesFromSlidingSpinningAndHardPulls) {
    const SlipCase& c = GetParam();
    const float s = TyreSmoke::Slip(c.velocity, {0, 0, 1}, {1, 0, 0}, c.lastForward, 1.0f / 60, c.yawRate, 1.75f);
    EXPECT_GE(s, c.atLeast);
    EXPECT_LE(s, c.atMost);
}

const SlipCase kSlips[] = {
    {"Cruising", {0, 0, 15}, 15, 0, 0, 0.01f},
    {"GentleTurn", {0, 0, 15}, 15, 20, 0.5f, 0.7f},
    {"SlidingSideways", {6, 0, 10}, 10, 0, 6, 6.01f},
    {"SpinOnTheSpot", {0, 0, 0}, 0, 180, 5, 6},
    {"HardLaunch", {0, 0, 0.5f}, 0, 0, 12, 14},  // 30 m/s^2, far past the grip
    {"Reversing", {0, 0, -8}, -8, 0, 0, 0.01f},
};
INSTANTIATE_TEST_SUITE_P(Moves, TyreSlip, ::testing::ValuesIn(kSlips), test::CaseName());

TEST(TyreSmokeRun, PuffsAtTheWheelsOnlyWhileSliding) {
    Wheels w({0, 0, 10});
    gfx::ParticleSystem particles;
    ParticleBurst::SetTarget(&particles);
    auto* smoke = w.body->gameObject().AddComponent<TyreSmoke>();
    smoke->wheels = {w.wheel[0], w.wheel[1]};
    smoke->wheelRadius = 0.5f;
    w.runner.Frames(30);
    EXPECT_EQ(particles.Count(), 0u);  // rolling straight
    w.body->SetVelocity({9, 0, 10});
    w.runner.Frames(30);
    // Full slip: 30 puffs a second from each wheel, half a second.
    EXPECT_NEAR(static_cast<float>(particles.Count()), 30.0f, 4.0f);
    for (const gfx::Particle& p : particles.Particles()) EXPECT_LT(p.position.y, w.wheel[0]->position().y + 0.5f);
    ParticleBurst::SetTarget(nullptr);
}

}  // namespace
}  // namespace ms
