/*
 * Checks how a scene becomes drawing data: FrameCollector turns mesh renderers, the chosen camera
 * and the light into a RenderFrame, ParticleBurst feeds a particle system, and SpriteImages makes
 * bitmaps. The collector tests set up objects, call Collect and read the frame, with no window or
 * graphics device, because mesh ids come from a small function given to the collector. The burst
 * test goes through a target shared by all bursts, which has to be set before a burst is enabled
 * and cleared before the target goes away. The sprite tests need no engine at all.
 */
#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "platform/core/Asset.h"
#include "platform/render/ParticleSystem.h"
#include "platform/view/Camera.h"
#include "platform/view/FrameCollector.h"
#include "platform/view/Light.h"
#include "platform/view/MeshRenderer.h"
#include "platform/view/ParticleBurst.h"
#include "platform/view/SpriteImages.h"

namespace ms::viewtest {
namespace {

class FrameCollectorTest : public testing::Test, public EngineFixture {
protected:
    // Mesh ids are the shape's number plus one, so the test can tell shapes apart.
    FrameCollector collector{[](const gfx::ShapeParams& s) { return static_cast<gfx::MeshId>(s.shape) + 1; }, {}};

    MeshRenderer* AddMesh(const std::string& name, const std::string& mesh, Vec3 position) {
        GameObject* o = scene->CreateObject(name);
        o->transform().SetPosition(position);
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = mesh;
        return r;
    }
};

// Five renderers are added and two are drawn: the unknown mesh name, the disabled renderer and the
// inactive object are skipped without an error.
TEST_F(FrameCollectorTest, ActiveKnownMeshesWithWorldPoseAndFirstMaterial) {
    Material burnt("burnt");
    burnt.baseColor = {0.1f, 0.1f, 0.1f, 1};
    burnt.emissive = {0.5f, 0.2f, 0, 1};
    MeshRenderer* box = AddMesh("Box", "box", {1, 2, 3});
    // The first slot is empty on purpose. The renderer's look must come from the first material
    // that is set, not simply from slot 0.
    box->materials = {AssetRef<Material>(), AssetRef<Material>(&burnt)};
    GameObject* parent = scene->CreateObject("Parent");
    parent->transform().SetLocalScale({2, 2, 2});
    MeshRenderer* child = AddMesh("Child", "sphere", {0, 0, 0});
    child->transform().SetParent(&parent->transform(), false);
    child->transform().SetLocalPosition({1, 0, 0});
    AddMesh("Unknown", "teapot", {});
    AddMesh("Off", "box", {})->SetEnabled(false);
    AddMesh("Hidden", "box", {})->gameObject().SetActive(false);

    gfx::RenderFrame frame;
    collector.Collect(*scene, frame);
    ASSERT_EQ(frame.instances.size(), 2u);
    const gfx::DrawInstance& a = frame.instances[0];
    EXPECT_EQ(a.mesh, static_cast<gfx::MeshId>(gfx::PrimitiveShape::Box) + 1);
    EXPECT_EQ(a.model.Translation(), (Vec3{1, 2, 3}));
    EXPECT_EQ(a.material.baseColor, burnt.baseColor);
    EXPECT_EQ(a.material.emissive, (Vec3{0.5f, 0.2f, 0}));
    const gfx::DrawInstance& b = frame.instances[1];
    EXPECT_EQ(b.mesh, static_cast<gfx::MeshId>(gfx::PrimitiveShape::Sphere) + 1);
    // The child's local x of 1 under a parent scale of 2 gives a world x of 2. The check below
    // expects a scale of 2, so attaching the child must leave its own local scale at 1.
    EXPECT_EQ(b.model.Translation(), (Vec3{2, 0, 0}));  // parent scale reaches the child
    EXPECT_FLOAT_EQ(b.model.At(0, 0), 2.0f);
}

TEST_F(FrameCollectorTest, StaticMeshesKeepTheirFirstPoseAndMovingOnesFollow) {
    MeshRenderer* building = AddMesh("Building", "box", {5, 0, 0});
    // Set before the first Collect, since that call is the one whose pose is kept.
    building->isStatic = true;
    MeshRenderer* car = AddMesh("Car", "box", {0, 0, 0});
    gfx::RenderFrame frame;
    collector.Collect(*scene, frame);
    building->transform().SetPosition({9, 9, 9});
    car->transform().SetPosition({1, 0, 0});
    // The same frame is filled again. If Collect appended instead of replacing, instances[1] would
    // still be the car at x 0 and the last check would fail.
    collector.Collect(*scene, frame);
    EXPECT_EQ(frame.instances[0].model.Translation(), (Vec3{5, 0, 0}));
    EXPECT_EQ(frame.instances[1].model.Translation(), (Vec3{1, 0, 0}));
}

// The camera with the greatest depth is created second of three, so picking the first or the last
// one created would fail.
TEST_F(FrameCollectorTest, HighestDepthEnabledCameraDrawsAndLightSetsTheLook) {
    auto addCamera = [&](const std::string& name, float depth, Vec3 at) {
        GameObject* o = scene->CreateObject(name);
        o->transform().SetPosition(at);
        auto* c = o->AddComponent<Camera>();
        c->depth = depth;
        return c;
    };
    addCamera("Follow", 1, {1, 0, 0});
    Camera* flight = addCamera("Flight", 5, {2, 0, 0});
    addCamera("Bike", 3, {3, 0, 0});
    flight->fieldOfView = 40;
    EXPECT_EQ(FrameCollector::PickCamera(*scene), flight);
    flight->SetEnabled(false);
    // With Flight (depth 5) disabled, Bike's 3 beats Follow's 1. The frame below therefore has its
    // camera at Bike's position, x 3.
    EXPECT_EQ(FrameCollector::PickCamera(*scene)->gameObject().name(), "Bike");

    GameObject* sun = scene->CreateObject("Sun");
    sun->transform().SetEulerAngles({90, 0, 0});  // forward turned straight down
    auto* light = sun->AddComponent<Light>();
    light->fogDensity = 0.02f;
    light->shadows = false;
    gfx::RenderFrame frame;
    collector.Collect(*scene, frame);
    EXPECT_EQ(frame.camera.position, (Vec3{3, 0, 0}));
    // Compared with a tolerance because the direction comes out of a 90 degree rotation in
    // floating point.
    EXPECT_NEAR(frame.light.direction.y, -1.0f, 1e-5f);
    EXPECT_EQ(frame.fog.mode, gfx::FogMode::Exponential);
    EXPECT_FLOAT_EQ(frame.fog.density, 0.02f);
    EXPECT_FALSE(frame.shadows.enabled);
}

TEST_F(FrameCollectorTest, BurstsGoToTheTargetOnEnableAndPlay) {
    gfx::ParticleSystem particles;
    // Needed before the component is added, since adding it already plays a burst and that one
    // would otherwise have nowhere to go.
    ParticleBurst::SetTarget(&particles);
    GameObject* o = scene->CreateObject("Blast");
    o->transform().SetPosition({0, 3, 0});
    auto* burst = o->AddComponent<ParticleBurst>();  // enabling plays once
    // Set after the burst that enabling plays, so that one used the defaults and only the next
    // Play makes sparks.
    burst->kind = "sparks";
    burst->count = 25;
    EXPECT_EQ(particles.Count(), 6u + 30u + 30u + 60u);  // the default explosion: flash, fire, smoke, debris
    burst->Play();
    // The 126 particles of the first burst plus 25 sparks make 151.
    EXPECT_EQ(particles.Count(), 151u);
    EXPECT_EQ(burst->playCount, 2);

    // The target is a plain pointer to a local variable, so it must be cleared before this test
    // ends.
    ParticleBurst::SetTarget(nullptr);
    burst->Play();  // no window: counted, dropped
    EXPECT_EQ(burst->playCount, 3);
    // An inactive burst ignores Play altogether, so not even the count goes up, unlike the case
    // with no target.
    o->SetActive(false);
    burst->Play();
    EXPECT_EQ(burst->playCount, 3);
}

TEST(SpriteImages, GeneratedShapesHaveTheirColourAndOutline) {
    Sprite s("s");
    s.color = {1, 0, 0, 1};
    s.width = s.height = 32;
    s.shape = "circle";
    gfx::Bitmap circle = SpriteImages::Generate(s);
    EXPECT_EQ(circle.Pixel(16, 16), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    // Only alpha is checked outside the shape. The corner lies beyond the circle and must be
    // see-through, while the rect below fills that same corner.
    EXPECT_EQ(circle.Pixel(0, 0)[3], 0);
    s.shape = "ring";
    gfx::Bitmap ring = SpriteImages::Generate(s);
    EXPECT_EQ(ring.Pixel(16, 16)[3], 0);  // hollow
    EXPECT_EQ(ring.Pixel(1, 16)[3], 255);
    s.shape = "rect";
    EXPECT_EQ(SpriteImages::Generate(s).Pixel(0, 0)[3], 255);
    s.shape = "arrow";
    gfx::Bitmap arrow = SpriteImages::Generate(s);
    EXPECT_EQ(arrow.Pixel(16, 2)[3], 255);  // the tip at the top
    EXPECT_EQ(arrow.Pixel(1, 28)[3], 0);    // beside the shaft
    // A size below 1 is raised to 1, so the caller still gets a bitmap with a pixel in it.
    s.width = -5;
    EXPECT_EQ(SpriteImages::Generate(s).Width(), 1);
}

TEST(SpriteImages, MissingFileFallsBackToTheShapeWithAReason) {
    Sprite s("logo");
    s.file = "sprites/none.png";
    std::string error;
    const gfx::Bitmap image = SpriteImages::Make(s, MECHSHIFT_TEST_DIR, error);
    // The message names the sprite, so a missing picture can be traced. No size is set here, so
    // the width of 64 is a default.
    EXPECT_NE(error.find("logo"), std::string::npos);
    EXPECT_EQ(image.Width(), 64);
}

}  // namespace
}  // namespace ms::viewtest
