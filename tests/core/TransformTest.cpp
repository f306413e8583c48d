#include <gtest/gtest.h>

#include "TestComponents.h"
#include "platform/core/Math.h"

namespace ms {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Conventions, PositiveTurnsFollowTheAxes) {
    ExpectNear(Quat::Euler(0, 90, 0) * Vec3::Forward(), Vec3::Right());   // yaw: forward toward right
    ExpectNear(Quat::Euler(90, 0, 0) * Vec3::Forward(), {0, -1, 0});      // pitch: forward toward down
    ExpectNear(Quat::Euler(0, 0, 90) * Vec3::Right(), Vec3::Up());        // roll: right toward up
}

TEST(Conventions, EulerAppliesZThenXThenY) {
    // z first takes up to -x, then y turns -x to +z: up ends forward. Another order would not.
    ExpectNear(Quat::Euler(0, 90, 90) * Vec3::Up(), Vec3::Forward());
    ExpectNear(Quat::Euler(90, 90, 0) * Vec3::Forward(), {0, -1, 0});
}

struct GunPose {
    Vec3 euler, forward, up;
};

TEST(Conventions, FlightGunPoses) {
    const float s57 = std::sin(57 * kDeg2Rad), c57 = std::cos(57 * kDeg2Rad);
    const float s93 = std::sin(93 * kDeg2Rad), c93 = std::cos(93 * kDeg2Rad);
    const GunPose poses[] = {
        {{57, -90, -180}, {-c57, -s57, 0}, {s57, -c57, 0}},
        {{93, -90, 180}, {-c93, -s93, 0}, {s93, -c93, 0}},
    };
    for (const GunPose& p : poses) {
        const Quat q = Quat::Euler(p.euler);
        ExpectNear(q * Vec3::Forward(), p.forward);
        ExpectNear(q * Vec3::Up(), p.up);
        // Reading the angles back gives the same rotation (maybe other numbers).
        EXPECT_LT(Angle(Quat::Euler(q.EulerAngles()), q), 0.05f);
    }
}

TEST(Conventions, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {45, 270, 0}, {300, 15, 170}, {89, 0, 5}, {0, 359, 0}};
    for (const Vec3& e : cases) {
        const Vec3 back = Quat::Euler(e).EulerAngles();
        EXPECT_LT(Angle(Quat::Euler(back), Quat::Euler(e)), 0.05f) << e.x << " " << e.y << " " << e.z;
    }
    ExpectNear(Quat::Euler(10, 20, 30).EulerAngles(), {10, 20, 30}, 1e-3f);
}

TEST(Conventions, LookAt) {
    test::EngineFixture f;
    Transform& t = f.scene().CreateObject("eye")->transform();
    t.SetPosition({1, 0, 1});
    t.LookAt(Vec3{11, 0, 1});  // along +x
    ExpectNear(t.forward(), Vec3::Right());
    EXPECT_NEAR(t.eulerAngles().y, 90.0f, 1e-3f);
    t.LookAt(Vec3{1, -5, 1 + 5});  // 45 degrees down
    EXPECT_NEAR(t.eulerAngles().x, 45.0f, 1e-3f);
    ExpectNear(t.up(), Vec3{0, 1, 1}.Normalized());
    t.LookAt(Vec3{1, 10, 1});  // straight up: still a valid rotation
    ExpectNear(t.forward(), Vec3::Up());
}

TEST(TransformTest, HierarchyAndReparenting) {
    test::EngineFixture f;
    Transform& parent = f.scene().CreateObject("parent")->transform();
    Transform& child = f.scene().CreateObject("child", &parent)->transform();
    parent.SetPosition({10, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    child.SetLocalPosition({0, 0, 1});
    ExpectNear(child.position(), {12, 0, 0});  // forward of the parent is +x, scaled by 2
    ExpectNear(child.forward(), Vec3::Right());
    ExpectNear(parent.InverseTransformPoint(child.position()), {0, 0, 1});

    // Keeping the world pose.
    child.SetParent(nullptr, true);
    ExpectNear(child.position(), {12, 0, 0});
    ExpectNear(child.forward(), Vec3::Right());
    ExpectNear(child.localScale(), {2, 2, 2});
    // Not keeping it: the local values stay.
    child.SetParent(&parent, false);
    ExpectNear(child.localPosition(), {12, 0, 0});
    EXPECT_EQ(parent.GetChild(0), &child);
    EXPECT_EQ(parent.GetChild(1), nullptr);

    // A cycle is refused.
    parent.SetParent(&child);
    EXPECT_EQ(parent.parent(), nullptr);
}

TEST(TransformTest, RotateInOwnAndWorldSpaceAndAround) {
    test::EngineFixture f;
    Transform& t = f.scene().CreateObject("t")->transform();
    t.SetEulerAngles({0, 90, 0});
    t.Rotate({90, 0, 0}, Space::Self);  // pitch about its own right (world -z): forward goes down
    ExpectNear(t.forward(), {0, -1, 0});
    t.SetEulerAngles({0, 90, 0});
    t.Rotate({0, 0, 90}, Space::World);  // roll about world z: its forward (+x) goes up
    ExpectNear(t.forward(), Vec3::Up());

    t.SetPosition({5, 0, 0});
    t.SetRotation(Quat::Identity());
    t.RotateAround(Vec3::Zero(), Vec3::Up(), 90);
    ExpectNear(t.position(), {0, 0, -5});
    ExpectNear(t.forward(), Vec3::Right());
    ExpectNear(t.TransformDirection(Vec3::Forward()), Vec3::Right());
    ExpectNear(t.InverseTransformDirection(Vec3::Right()), Vec3::Forward());
}

}  // namespace
}  // namespace ms
