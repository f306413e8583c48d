#include <algorithm>
#include <cmath>

#include "player/CameraRot.h"
#include "RobotFixture.h"

namespace ms::playertest {
namespace {

class CameraTest : public RobotFixture {
protected:
    // The camera's moves over `frames` frames; each is the offset added in that frame.
    std::vector<Vec3> Moves(int frames) {
        Transform& cam = camera->transform();
        std::vector<Vec3> out;
        for (int i = 0; i < frames; ++i) {
            const Vec3 before = cam.position();
            engine.Frame(kFrame);
            out.push_back(cam.position() - before);
        }
        return out;
    }
};

int Moving(const std::vector<Vec3>& moves) {
    int n = 0;
    for (const Vec3& m : moves) n += m.SqrLength() > 0.0f;
    return n;
}

TEST_F(CameraTest, ShakeMovesWithinItsPowerInXAndYForItsDuration) {
    Frames(2);
    shake->ShakeCamera(2.0f, 0.5f);
    const std::vector<Vec3> moves = Moves(60);
    // 0.5 s at 60 frames per second; whether the timer lands on 0 or just below it after 30 frames
    // is down to float rounding.
    EXPECT_GE(Moving(moves), 30);
    EXPECT_LE(Moving(moves), 31);
    for (const Vec3& m : moves) {
        EXPECT_LE(std::sqrt(m.x * m.x + m.y * m.y), 2.0f + 1e-4f);
        EXPECT_EQ(m.z, 0.0f);
    }
}

TEST_F(CameraTest, ZeroDurationShakesExactlyOneFrame) {
    Frames(2);
    shake->ShakeCamera(1.0f, 0.0f);
    EXPECT_EQ(Moving(Moves(10)), 1);
}

TEST_F(CameraTest, APausedGameHoldsTheShake) {
    Frames(2);
    shake->ShakeCamera(1.0f, 0.1f);
    Time::SetTimeScale(0.0f);
    EXPECT_EQ(Moving(Moves(60)), 0);
    Time::SetTimeScale(1.0f);
    EXPECT_GE(Moving(Moves(30)), 6);  // the 0.1 s left runs on after the pause
}

TEST_F(CameraTest, NewShakeReplacesARunningOne) {
    Frames(2);
    shake->ShakeCamera(0.1f, 1.0f);
    Frames(10);
    shake->ShakeCamera(3.0f, 0.1f);
    EXPECT_EQ(shake->shakeAmount, 3.0f);
    const std::vector<Vec3> moves = Moves(30);
    EXPECT_EQ(Moving(moves), 7);  // 0.1 s of the new shake, not what was left of the old one
    float largest = 0.0f;
    for (const Vec3& m : moves) largest = std::max(largest, m.Length());
    EXPECT_GT(largest, 0.1f);
}

TEST_F(CameraTest, CameraRotCirclesItsTargetAt30DegreesPerSecondFacingIt) {
    GameObject* target = Make("Target", {5, 1, 5});
    GameObject* cam = Make("OrbitCamera", {5, 4, -5});
    cam->AddComponent<CameraRot>()->selectTargetObject = &target->transform();
    const Vec3 start = cam->transform().position() - target->transform().position();

    RunFor(1.0);
    const Vec3 now = cam->transform().position() - target->transform().position();
    EXPECT_NEAR(now.Length(), start.Length(), 1e-3f);
    EXPECT_NEAR(now.y, start.y, 1e-4f);
    float turned = (std::atan2(now.x, now.z) - std::atan2(start.x, start.z)) * 180.0f / 3.14159265f;
    if (turned > 180.0f) turned -= 360.0f;
    if (turned < -180.0f) turned += 360.0f;
    EXPECT_NEAR(std::fabs(turned), 30.0f, 0.6f);

    // Facing the target, up to the last frame's turn.
    const Vec3 toTarget = (target->transform().position() - cam->transform().position()).Normalized();
    EXPECT_GT(Dot(cam->transform().forward(), toTarget), std::cos(1.0f * 3.14159265f / 180.0f));
}

}  // namespace
}  // namespace ms::playertest
