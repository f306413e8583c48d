#include <gtest/gtest.h>

#include <cmath>

#include "GameplayFixture.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/standins/HelicopterController.h"

namespace ms::test {
namespace {

// A flyer over a floor at height 0, with a tall wall across its way 20 units ahead.
struct Flyer : GameplayFixture {
    explicit Flyer(bool wall = false) {
        GameObject* floor = scene().CreateObject("Floor");
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {1000, 1, 1000};
        if (wall) {
            GameObject* w = scene().CreateObject("Wall");
            w->transform().SetPosition({0, 30, 20});
            w->AddComponent<BoxCollider>()->size = {200, 60, 2};
        }
        craft = scene().CreateObject("Craft");
        craft->transform().SetPosition({0, 5, 0});
        craft->AddComponent<BoxCollider>()->size = {1.6f, 1.6f, 3.4f};
        body = craft->AddComponent<Rigidbody>();
        body->mass = 80;
        heli = craft->AddComponent<HelicopterController>();
        heli->ceiling = 40;
        heli->minAltitude = 3;
        pivot = &scene().CreateObject("Model", &craft->transform())->transform();
        heli->tiltPivot = pivot;
        Frames(2);
    }
    Vec3 At() const { return craft->transform().position(); }
    // Seconds of flying with the stick and buttons held; returns the lowest and highest heights met.
    std::pair<float, float> Fly(float h, float v, bool rise, bool fall, double seconds) {
        Input::SetAxis("Horizontal", h);
        Input::SetAxis("Vertical", v);
        Input::SetButton("Rise", rise);
        Input::SetButton("Fall", fall);
        float low = At().y, high = At().y;
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            Frames(1);
            low = std::min(low, At().y);
            high = std::max(high, At().y);
            maxZ = std::max(maxZ, At().z);
        }
        return {low, high};
    }
    GameObject* craft = nullptr;
    Rigidbody* body = nullptr;
    HelicopterController* heli = nullptr;
    Transform* pivot = nullptr;
    float maxZ = -1e9f;
};

TEST(HelicopterTest, HoversWhenLeftAloneAfterFlying) {
    Flyer f;
    f.Fly(0, 1, true, false, 2.0);
    f.Fly(0, 0, false, false, 3.0);  // slows down to a stop
    const Vec3 settled = f.At();
    const auto [low, high] = f.Fly(0, 0, false, false, 5.0);
    EXPECT_LT((f.At() - settled).Length(), 0.05f);
    EXPECT_LT(high - low, 0.05f);  // no gravity sag, no bobbing
    EXPECT_LT(Angle(f.pivot->localRotation(), Quat::Identity()), 0.5f);  // levelled out
}

TEST(HelicopterTest, FliesForwardAtItsSpeedTurnsAndLeansIntoTheMotion) {
    Flyer f;
    f.Fly(0, 1, false, false, 3.0);
    EXPECT_NEAR(f.body->GetVelocity().Length(), f.heli->forwardSpeed, 0.1f * f.heli->forwardSpeed);
    EXPECT_GT(f.pivot->localEulerAngles().x, 5.0f);  // nose down
    const float yaw = f.craft->transform().eulerAngles().y;
    f.Fly(1, 0, false, false, 1.0);
    const float turned = std::fmod(f.craft->transform().eulerAngles().y - yaw + 360.0f, 360.0f);
    EXPECT_NEAR(turned, f.heli->turnSpeed, 3.0f);
    // It stays level itself: only the pivot leans.
    EXPECT_LT(std::abs(std::remainder(f.craft->transform().eulerAngles().x, 360.0f)), 0.1f);
    EXPECT_LT(std::abs(std::remainder(f.craft->transform().eulerAngles().z, 360.0f)), 0.1f);
}

TEST(HelicopterTest, KeepsBetweenTheGroundAndTheCeiling) {
    Flyer f;
    const auto [low, high1] = f.Fly(0, 0.5f, false, true, 6.0);
    EXPECT_GE(low, f.heli->minAltitude - 0.05f);
    EXPECT_NEAR(f.At().y, f.heli->minAltitude, 0.1f);
    const auto [low2, high] = f.Fly(0, 0.5f, true, false, 10.0);
    EXPECT_LE(high, f.heli->ceiling + 0.01f);
    EXPECT_NEAR(f.At().y, f.heli->ceiling, 0.1f);
}

TEST(HelicopterTest, NeverPassesThroughAWall) {
    Flyer f(true);
    f.Fly(0, 1, false, false, 6.0);  // full speed into the wall, which starts 19 units ahead
    EXPECT_LT(f.maxZ, 19.0f);
    EXPECT_GT(f.maxZ, 16.0f);  // it did get there
    f.Fly(0.3f, 1, true, false, 3.0);  // pressing on while climbing and turning along it
    EXPECT_LT(f.maxZ, 19.0f);
}

TEST(HelicopterTest, SameInputsFlyTheSamePath) {
    Vec3 ends[2];
    for (Vec3& end : ends) {
        Flyer f(true);
        f.Fly(0.4f, 1, true, false, 2.0);
        f.Fly(-1, 0.6f, false, true, 2.0);
        f.Fly(0, 0, false, false, 1.0);
        end = f.At();
    }
    EXPECT_EQ(ends[0], ends[1]);
}

// Disabled, it leaves a still kinematic body for a character mover to move.
TEST(HelicopterTest, DisabledItDoesNothing) {
    Flyer f;
    f.Fly(0, 1, false, false, 1.0);
    f.heli->SetEnabled(false);
    EXPECT_TRUE(f.body->isKinematic);
    const Vec3 at = f.At();
    f.Fly(1, 1, true, false, 1.0);
    EXPECT_LT((f.At() - at).Length(), 1e-3f);
    f.heli->SetEnabled(true);
    EXPECT_FALSE(f.body->isKinematic);
    f.Fly(0, 1, false, false, 1.0);
    EXPECT_GT((f.At() - at).Length(), 2.0f);
}

}  // namespace
}  // namespace ms::test
