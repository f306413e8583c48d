#include <gtest/gtest.h>

#include "platform/render/Frustum.h"
#include "platform/render/Mat4.h"
#include "platform/render/Renderer.h"

namespace ms::gfx {
namespace {

constexpr float kEps = 1e-4f;

void ExpectNear(const Vec3& a, const Vec3& b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Normalised device coordinates of `p` for a camera, as the renderer computes them.
Vec3 Project(const RenderCamera& cam, const Vec3& p, float aspect = 16.0f / 9.0f) {
    return Renderer::ViewProjection(cam, aspect).TransformPoint(p);
}

TEST(Mat4Projection, IdentityCameraLooksAlongPlusZWithYUpAndXRight) {
    const RenderCamera cam;  // origin, identity rotation
    EXPECT_NEAR(Project(cam, {0, 0, 10}).x, 0, kEps);  // screen centre
    EXPECT_NEAR(Project(cam, {0, 0, 10}).y, 0, kEps);
    EXPECT_GT(Project(cam, {2, 0, 10}).x, 0.0f);   // right half
    EXPECT_LT(Project(cam, {-2, 0, 10}).x, 0.0f);  // left half
    EXPECT_GT(Project(cam, {0, 2, 10}).y, 0.0f);   // upper half
    // Depth runs from -1 at the near plane to +1 at the far plane, growing with distance.
    EXPECT_NEAR(Project(cam, {0, 0, cam.nearPlane}).z, -1.0f, kEps);
    EXPECT_NEAR(Project(cam, {0, 0, cam.farPlane}).z, 1.0f, 1e-3f);
    EXPECT_LT(Project(cam, {0, 0, 5}).z, Project(cam, {0, 0, 50}).z);
}

TEST(Mat4Projection, FieldOfViewMapsTheFrustumEdgeToTheScreenEdge) {
    RenderCamera cam;
    cam.fovY = 90.0f;
    // At 90 degrees a point as high as it is far sits on the top edge; aspect stretches x.
    EXPECT_NEAR(Project(cam, {0, 10, 10}, 2.0f).y, 1.0f, kEps);
    EXPECT_NEAR(Project(cam, {20, 0, 10}, 2.0f).x, 1.0f, kEps);
}

TEST(Mat4Projection, CameraPoseMovesTheView) {
    RenderCamera cam;
    cam.rotation = Quat::Euler(0, 90, 0);  // turned to face +X
    EXPECT_NEAR(Project(cam, {10, 0, 0}).x, 0, kEps);
    EXPECT_GT(Project(cam, {10, 0, -3}).x, 0.0f);  // its right is now -Z

    cam.rotation = Quat::Identity();
    cam.position = {5, 2, -10};
    ExpectNear({Project(cam, {5, 2, 0}).x, Project(cam, {5, 2, 0}).y, 0}, {0, 0, 0});

    // Pitching down (positive X turn) brings a point below the camera to the centre.
    cam.position = {};
    cam.rotation = Quat::Euler(45, 0, 0);
    EXPECT_NEAR(Project(cam, {0, -10, 10}).y, 0, kEps);
}

TEST(Mat4Projection, LookAtMatchesAPosedCamera) {
    const Vec3 eye{3, 4, -5}, target{-1, 0, 6};
    const Mat4 look = Mat4::LookAt(eye, target);
    ExpectNear(look.TransformPoint(target), {0, 0, Distance(eye, target)});
    ExpectNear(look.TransformPoint(eye), {0, 0, 0});
}

TEST(Mat4Projection, DegenerateCameraSettingsStayFinite) {
    RenderCamera cam;
    cam.nearPlane = 0;
    cam.farPlane = -5;
    cam.fovY = 0;
    cam.rotation = {0, 0, 0, 0};
    const Vec3 p = Project(cam, {0, 0, 1});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

TEST(Frustum, KeepsSpheresInViewAndDropsOnesWhollyOutside) {
    RenderCamera cam;
    cam.fovY = 90;
    cam.farPlane = 100;
    const Frustum f(Renderer::ViewProjection(cam, 1.0f));
    EXPECT_TRUE(f.IntersectsSphere({0, 0, 10}, 1));
    EXPECT_FALSE(f.IntersectsSphere({0, 0, -10}, 1));   // behind
    EXPECT_FALSE(f.IntersectsSphere({0, 0, 120}, 5));   // past the far plane
    EXPECT_FALSE(f.IntersectsSphere({30, 0, 10}, 2));   // off to the right
    EXPECT_TRUE(f.IntersectsSphere({11, 0, 10}, 2));    // centre outside, edge still in view
    EXPECT_TRUE(f.IntersectsSphere({0, 0, -0.5f}, 1));  // straddles the camera
}

TEST(Mat4, RotationMatchesQuaternionRotation) {
    const Quat rotations[] = {Quat::Euler(30, 0, 0), Quat::Euler(0, 75, 0), Quat::Euler(0, 0, -40),
                              Quat::Euler(10, 200, 33), Quat::AngleAxis(123, {1, 2, 3})};
    const Vec3 points[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3f, -2, 5}};
    for (const Quat& q : rotations)
        for (const Vec3& p : points) ExpectNear(Mat4::Rotation(q).TransformPoint(p), q * p);
}

TEST(Mat4, TrsScalesThenRotatesThenTranslates) {
    const Mat4 m = Mat4::Trs({1, 2, 3}, Quat::Euler(0, 90, 0), {2, 1, 1});
    // +X scaled to 2, then a positive turn about Y takes +X to -Z.
    ExpectNear(m.TransformPoint({1, 0, 0}), {1, 2, 1});
    ExpectNear(m.TransformVector({1, 0, 0}), {0, 0, -2});
    ExpectNear(m.Translation(), {1, 2, 3});
}

TEST(Mat4, InverseUndoesTheTransformAndSingularGivesIdentity) {
    const Mat4 m = Mat4::Perspective(60, 1.5f, 0.1f, 100) * Mat4::Trs({1, -2, 3}, Quat::Euler(10, 20, 30), {2, 3, 4});
    const Mat4 i = m * m.Inverse();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(i.At(r, c), r == c ? 1.0f : 0.0f, 1e-4f);

    const Mat4 flat = Mat4::Scaling({1, 0, 1});
    const Mat4 fallback = flat.Inverse();
    for (int k = 0; k < 16; ++k) EXPECT_EQ(fallback.m[k], Mat4::Identity().m[k]);
}

}  // namespace
}  // namespace ms::gfx
