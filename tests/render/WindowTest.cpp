// These need a display; without one they skip. CI runs them under xvfb-run.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "platform/render/CanvasScaler.h"
#include "platform/render/InputDevices.h"
#include "platform/render/OnScreenJoystick.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/render/TouchButton.h"
#include "platform/render/UiRenderer.h"
#include "platform/render/Window.h"

// Read by LeakSanitizer in sanitizer builds, ignored otherwise. libdbus keeps a read buffer until
// dbus_shutdown(), which SDL never calls; neither that nor the GL driver's once-per-process state
// (ignored below while the context and shaders are made) is ours to free.
// Weak, so the test links without sanitizers too.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:__pthread_once_slow\n";
}

namespace ms::gfx {
namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One window for the whole suite: opening a GL context is the slow part.
class WindowRender : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!Window::DisplayAvailable()) return;
        std::string error;
        WindowOptions options;
        options.vsync = false;
        if (__lsan_disable) __lsan_disable();
        window_ = Window::Create(options, error).release();
        renderer_ = window_ ? Renderer::Create(error).release() : nullptr;
        ui_ = renderer_ ? UiRenderer::Create(kFontPath, error).release() : nullptr;
        if (ui_) WarmUp();  // the driver builds its draw code on first use
        if (__lsan_enable) __lsan_enable();
        ASSERT_NE(ui_, nullptr) << error;
    }
    static void WarmUp() {
        RenderFrame f;
        f.instances.push_back({renderer_->Primitive(PrimitiveShape::Box), Mat4::Translation({0, 0, 5}), {}});
        renderer_->Render(f, window_->DrawableWidth(), window_->DrawableHeight());
        CanvasScaler canvas;
        ui_->Begin(canvas);
        ui_->DrawRect({0, 0, 10, 10}, {1, 1, 1, 1});
        ui_->End();
        glFinish();
    }
    static void TearDownTestSuite() {
        delete ui_;
        delete renderer_;
        delete window_;
        ui_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        SDL_Quit();  // also closes SDL's D-Bus connection, which leak checkers would report
    }
    void SetUp() override {
        if (!ui_) GTEST_SKIP() << "no display";
        width_ = window_->DrawableWidth();
        height_ = window_->DrawableHeight();
        canvas_.SetDrawableSize(width_, height_);
    }

    // A few lit boxes on a ground plane, the camera looking at them from behind and above.
    RenderFrame Scene() const {
        RenderFrame f;
        f.camera.position = {0, 4, -12};
        f.camera.rotation = Quat::LookRotation(Vec3{0, 1, 0} - f.camera.position);
        f.fog.mode = FogMode::Linear;
        const MeshId box = renderer_->Primitive(PrimitiveShape::Box);
        f.instances.push_back({renderer_->Primitive(PrimitiveShape::Plane),
                               Mat4::Trs({0, 0, 0}, Quat::Identity(), {60, 1, 60}),
                               {{0.4f, 0.5f, 0.4f, 1}}});
        const Color colours[] = {{0.9f, 0.2f, 0.2f, 1}, {0.2f, 0.3f, 0.9f, 1}, {0.9f, 0.8f, 0.2f, 1}};
        for (int i = 0; i < 30; ++i) {
            const float x = static_cast<float>(i % 6) * 3 - 7.5f, z = static_cast<float>(i / 6) * 3;
            f.instances.push_back({box, Mat4::Trs({x, 1, z}, Quat::Euler(0, i * 10.0f, 0), {1.5f, 2, 1.5f}),
                                   {colours[i % 3]}});
        }
        return f;
    }

    static bool Near(std::array<std::uint8_t, 4> px, int r, int g, int b, int tol = 3) {
        return std::abs(px[0] - r) <= tol && std::abs(px[1] - g) <= tol && std::abs(px[2] - b) <= tol;
    }

    static Window* window_;
    static Renderer* renderer_;
    static UiRenderer* ui_;
    int width_ = 0, height_ = 0;
    CanvasScaler canvas_{1280, 720, 1};
};
Window* WindowRender::window_ = nullptr;
Renderer* WindowRender::renderer_ = nullptr;
UiRenderer* WindowRender::ui_ = nullptr;

TEST_F(WindowRender, OpensAtLandscape720pWithACoreContext) {
    EXPECT_EQ(window_->Width(), 1280);
    EXPECT_EQ(window_->Height(), 720);
    EXPECT_GE(width_, 1280);
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    EXPECT_GE(major * 10 + minor, 33);
    EXPECT_FALSE(window_->Vsync());
}

TEST_F(WindowRender, SceneAndHudReadBack) {
    const RenderFrame frame = Scene();
    renderer_->Render(frame, width_, height_);
    ui_->Begin(canvas_);
    ui_->DrawRect({100, 100, 200, 100}, {1, 0, 1, 1});
    ui_->End();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const Bitmap shot = Screenshot::Capture(width_, height_);

    std::set<std::uint32_t> colours;
    for (int y = 0; y < height_; y += 8)
        for (int x = 0; x < width_; x += 8) {
            const auto p = shot.Pixel(x, y);
            colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
        }
    EXPECT_GT(colours.size(), 50u) << "frame looks blank";

    const Vec2 hud = canvas_.ToDrawable({200, 150});
    EXPECT_TRUE(Near(shot.Pixel(static_cast<int>(hud.x), static_cast<int>(hud.y)), 255, 0, 255));
    const Vec2 outside = canvas_.ToDrawable({310, 150});
    EXPECT_FALSE(Near(shot.Pixel(static_cast<int>(outside.x), static_cast<int>(outside.y)), 255, 0, 255));

    // Sky above, lit geometry in the middle: the two differ.
    const auto sky = shot.Pixel(width_ / 2, 5);
    const auto middle = shot.Pixel(width_ / 2, height_ / 2);
    EXPECT_FALSE(Near(sky, middle[0], middle[1], middle[2], 10));

    // 31 instances, three colours, two meshes: colours travel per instance, so two mesh draws
    // (each once for depth, once lit), their two shadow draws and the sky.
    const RenderStats& s = renderer_->Stats();
    EXPECT_EQ(s.instances, 31);
    EXPECT_EQ(s.drawCalls, 7);
    EXPECT_EQ(s.triangles, 1 + 3 * (30 * 12 + 2));
    EXPECT_EQ(ui_->Stats().drawCalls, 1);
}

TEST_F(WindowRender, ShadowsDarkenTheGroundUnderABox) {
    RenderFrame f;
    f.camera.rotation = Quat::Euler(90, 0, 0);  // straight down
    f.light.direction = {0, -1, 0};
    f.sky.sun = false;
    f.instances.push_back({renderer_->Primitive(PrimitiveShape::Plane),
                           Mat4::Trs({}, Quat::Identity(), {40, 1, 40}), {{0.8f, 0.8f, 0.8f, 1}}});
    f.instances.push_back({renderer_->Primitive(PrimitiveShape::Box),
                           Mat4::Trs({0, 5, 0}, Quat::Identity(), {3, 1, 3}), {{0.8f, 0.8f, 0.8f, 1}}, true});
    // The camera sits below the box, so the ground straight under it is in view while the box
    // itself is behind the camera and only casts.
    f.camera.position = {0, 4, 0};
    // Each soft-edge kernel and fog mode has its own build of the lit shader: every one shades.
    for (const int filter : {0, 1, 2, 3, 8})
        for (const FogMode fog : {FogMode::None, FogMode::Linear, FogMode::Exponential}) {
            SCOPED_TRACE("shadow filter " + std::to_string(filter) + ", fog mode " + std::to_string(static_cast<int>(fog)));
            RenderQuality quality;
            quality.shadowFilter = filter;
            renderer_->SetQuality(quality);
            f.fog = {fog, {0.5f, 0.5f, 0.5f, 1}, 0.0f, 1000.0f, 0.001f};
            f.shadows.enabled = true;
            renderer_->Render(f, width_, height_);
            const auto shadowed = Screenshot::Capture(width_, height_).Pixel(width_ / 2, height_ / 2);
            f.shadows.enabled = false;
            renderer_->Render(f, width_, height_);
            const auto lit = Screenshot::Capture(width_, height_).Pixel(width_ / 2, height_ / 2);
            EXPECT_LT(shadowed[0] + 20, lit[0]);
        }
    renderer_->SetQuality({});
}

// The quality setting: shadows off leave the ground lit; a scaled-down view still fills the
// window, looks like the full-size one and leaves the HUD drawn after it sharp; every preset draws.
TEST_F(WindowRender, QualityTurnsShadowsOffAndScalesTheViewButNotTheHud) {
    RenderFrame f;
    f.camera.rotation = Quat::Euler(90, 0, 0);
    f.camera.position = {0, 4, 0};
    f.light.direction = {0, -1, 0};
    f.sky.sun = false;
    f.instances.push_back({renderer_->Primitive(PrimitiveShape::Plane),
                           Mat4::Trs({}, Quat::Identity(), {40, 1, 40}), {{0.8f, 0.8f, 0.8f, 1}}});
    f.instances.push_back({renderer_->Primitive(PrimitiveShape::Box),
                           Mat4::Trs({0, 5, 0}, Quat::Identity(), {3, 1, 3}), {{0.8f, 0.8f, 0.8f, 1}}, true});
    const auto centre = [&] { return Screenshot::Capture(width_, height_).Pixel(width_ / 2, height_ / 2); };
    renderer_->Render(f, width_, height_);
    const auto shadowed = centre();
    RenderQuality quality;
    quality.shadows = false;
    renderer_->SetQuality(quality);
    renderer_->Render(f, width_, height_);
    EXPECT_GT(centre()[0], shadowed[0] + 20);
    EXPECT_EQ(renderer_->Stats().drawCalls, 5);  // no shadow pass: two meshes twice and the sky

    const RenderFrame scene = Scene();
    renderer_->SetQuality({});
    renderer_->Render(scene, width_, height_);
    const Bitmap full = Screenshot::Capture(width_, height_);
    quality = {};
    quality.resolutionScale = 0.5f;
    renderer_->SetQuality(quality);
    renderer_->Render(scene, width_, height_);
    ui_->Begin(canvas_);
    ui_->DrawRect({100, 100, 201, 100}, {1, 0, 1, 1});
    ui_->End();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const Bitmap half = Screenshot::Capture(width_, height_);
    // The same picture, corner to corner, give or take the softer edges.
    int differing = 0, samples = 0;
    for (int y = 4; y < height_; y += 16)
        for (int x = 4; x < width_; x += 16, ++samples) {
            const auto a = full.Pixel(x, y), b = half.Pixel(x, y);
            if (!Near(a, b[0], b[1], b[2], 24)) ++differing;
        }
    EXPECT_LT(differing, samples / 20);
    // The HUD's edge falls on an odd pixel, which a half-size target cannot hold.
    const Vec2 edge = canvas_.ToDrawable({301, 150});
    EXPECT_TRUE(Near(half.Pixel(static_cast<int>(edge.x) - 1, static_cast<int>(edge.y)), 255, 0, 255));
    EXPECT_FALSE(Near(half.Pixel(static_cast<int>(edge.x), static_cast<int>(edge.y)), 255, 0, 255, 60));

    for (const RenderQuality& preset : {RenderQuality::Low(), RenderQuality::Medium(), RenderQuality::High()}) {
        renderer_->SetQuality(preset);
        renderer_->Render(scene, width_, height_);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(renderer_->Stats().instances, 31);
    }
    renderer_->SetQuality({});
}

TEST_F(WindowRender, HorizontalAndRadialFillsCutTheRectangle) {
    RenderFrame f = Scene();
    f.instances.clear();
    renderer_->Render(f, width_, height_);
    ui_->Begin(canvas_);
    ui_->DrawRect({0, 0, 400, 400}, {0, 0, 0, 1});
    ui_->DrawRect({0, 0, 200, 100}, {0, 1, 0, 1}, FillMode::Horizontal, 0.5f);
    ui_->DrawRect({200, 200, 200, 200}, {1, 1, 0, 1}, FillMode::Radial, 0.25f);
    ui_->DrawRect({0, 200, 100, 100}, {1, 1, 1, 1}, FillMode::Radial, 0.0f);  // nothing
    ui_->End();
    const Bitmap shot = Screenshot::Capture(width_, height_);
    auto at = [&](float x, float y) {
        const Vec2 p = canvas_.ToDrawable({x, y});
        return shot.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    EXPECT_TRUE(Near(at(50, 50), 0, 255, 0));
    EXPECT_TRUE(Near(at(150, 50), 0, 0, 0));
    // A quarter sweep clockwise from 12 o'clock covers the top-right quadrant only.
    EXPECT_TRUE(Near(at(350, 250), 255, 255, 0));
    EXPECT_TRUE(Near(at(250, 250), 0, 0, 0));
    EXPECT_TRUE(Near(at(350, 350), 0, 0, 0));
    EXPECT_TRUE(Near(at(250, 350), 0, 0, 0));
    EXPECT_TRUE(Near(at(50, 250), 0, 0, 0));
}

TEST_F(WindowRender, SpritesAndTextDraw) {
    Bitmap checker(2, 1);
    checker.SetPixel(0, 0, {1, 0, 0, 1});
    checker.SetPixel(1, 0, {0, 0, 1, 1});
    const SpriteId sheet = ui_->AddSprite(checker, false);
    const SpriteId blue = ui_->AddSpriteRegion(sheet, 1, 0, 1, 1);
    ASSERT_NE(blue, 0u);
    EXPECT_EQ(ui_->AddSpriteRegion(sheet, 1, 0, 2, 1), 0u);  // runs off the sheet
    EXPECT_EQ(ui_->AddSpriteRegion(999, 0, 0, 1, 1), 0u);

    RenderFrame f = Scene();
    f.instances.clear();
    renderer_->Render(f, width_, height_);
    ui_->Begin(canvas_);
    ui_->DrawSprite({500, 100, 100, 100}, sheet);
    ui_->DrawSprite({700, 100, 100, 100}, blue);
    ui_->DrawRect({500, 300, 400, 80}, {0, 0, 0, 1});
    ui_->DrawText("Wave 3", {500, 300, 400, 80}, 48, {1, 1, 1, 1}, TextAlign::Centre);
    ui_->End();
    const Bitmap shot = Screenshot::Capture(width_, height_);
    auto at = [&](float x, float y) {
        const Vec2 p = canvas_.ToDrawable({x, y});
        return shot.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    EXPECT_TRUE(Near(at(520, 150), 255, 0, 0));
    EXPECT_TRUE(Near(at(580, 150), 0, 0, 255));
    EXPECT_TRUE(Near(at(750, 150), 0, 0, 255));
    int bright = 0, brightOutsideCentre = 0;
    for (int y = 300; y < 380; ++y)
        for (int x = 500; x < 900; ++x)
            if (at(static_cast<float>(x), static_cast<float>(y))[0] > 128) {
                ++bright;
                if (x < 560 || x > 840) ++brightOutsideCentre;
            }
    EXPECT_GT(bright, 500);
    EXPECT_EQ(brightOutsideCentre, 0);  // centred text leaves the box edges dark
}

TEST_F(WindowRender, EveryPrimitiveTexturesAndParticlesDrawWithoutGlErrors) {
    Bitmap tex(4, 4, {1, 1, 1, 1});
    tex.SetPixel(0, 0, {0, 0, 0, 1});
    const TextureId t = renderer_->AddTexture(tex);
    ASSERT_NE(t, 0u);
    EXPECT_EQ(renderer_->AddTexture(Bitmap()), 0u);

    RenderFrame f = Scene();
    f.fog.mode = FogMode::Exponential;
    for (int s = 0; s < 6; ++s)
        f.instances.push_back({renderer_->Primitive(static_cast<PrimitiveShape>(s)),
                               Mat4::Trs({s * 2.0f - 5, 3, 2}, Quat::Identity()), {{1, 1, 1, 0.5f}, {0.2f, 0, 0}, t}});
    f.instances.push_back({12345, Mat4::Identity(), {}});  // unknown mesh: skipped
    ParticleSystem particles;
    particles.Burst({0, 2, 0}, {1, 0.6f, 0.1f, 1}, 300, 4, 1, 0.3f);
    particles.Update(0.05f);
    f.particles = &particles;
    renderer_->Render(f, width_, height_);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(renderer_->Stats().skippedInstances, 1);

    // Behind the camera and too far from it to cast into view: no triangles spent on it.
    const long long before = renderer_->Stats().triangles;
    f.instances.push_back({renderer_->Primitive(PrimitiveShape::Sphere), Mat4::Translation({0, 0, -400}), {}});
    renderer_->Render(f, width_, height_);
    EXPECT_EQ(renderer_->Stats().triangles, before);
    EXPECT_EQ(renderer_->Stats().culledInstances, 1);
    EXPECT_GT(renderer_->Stats().triangles, 600);
}

TEST_F(WindowRender, ThingsPastTheFogAreCulledAndThingsInsideStillDraw) {
    RenderFrame f = Scene();
    f.fog.start = 10;
    f.fog.end = 40;
    renderer_->Render(f, width_, height_);
    const RenderStats inside = renderer_->Stats();
    EXPECT_EQ(inside.culledInstances, 0);

    // Straight ahead of the camera, so only the fog can drop it: one box just short of the end,
    // whose near side still shows, and one wholly past it.
    const MeshId box = renderer_->Primitive(PrimitiveShape::Box);
    f.instances.push_back({box, Mat4::Trs({0, 4, 27.5f}, Quat::Identity(), {2, 2, 2}), {}, false});
    f.instances.push_back({box, Mat4::Trs({0, 4, 60}, Quat::Identity(), {2, 2, 2}), {}, false});
    renderer_->Render(f, width_, height_);
    EXPECT_EQ(renderer_->Stats().instances, inside.instances + 1);
    EXPECT_EQ(renderer_->Stats().culledInstances, 1);

    f.fog.mode = FogMode::None;
    renderer_->Render(f, width_, height_);
    EXPECT_EQ(renderer_->Stats().instances, inside.instances + 2);
}

TEST_F(WindowRender, RoundShapesSmallOnScreenDrawCoarserAndBoxesNever) {
    const auto triangles = [&](PrimitiveShape shape, float distance) {
        RenderFrame f;
        f.shadows.enabled = false;
        f.instances.push_back({renderer_->Primitive(shape), Mat4::Translation({0, 0, distance}), {}});
        renderer_->Render(f, width_, height_);
        EXPECT_EQ(renderer_->Stats().instances, 1);
        return (renderer_->Stats().triangles - 1) / 2;  // less the sky; opaque meshes go twice (depth, lit)
    };
    for (const PrimitiveShape shape : {PrimitiveShape::Sphere, PrimitiveShape::Cylinder, PrimitiveShape::Capsule}) {
        const long long near = triangles(shape, 3);
        EXPECT_EQ(near, static_cast<long long>(Primitives::Make(shape).TriangleCount()));
        const long long far = triangles(shape, 150);
        EXPECT_GT(far, 0);
        EXPECT_LT(far, near) << static_cast<int>(shape);
    }
    EXPECT_EQ(triangles(PrimitiveShape::Box, 150), 12);
}

TEST_F(WindowRender, SkyFadesFromHorizonToTopAndGround) {
    RenderFrame f;  // level camera at the origin, nothing but sky in view
    f.sky.sun = false;
    f.sky.clouds = 0;  // the bare gradient
    renderer_->Render(f, width_, height_);
    const Bitmap shot = Screenshot::Capture(width_, height_);
    // Rows at the top and bottom edges look 30 degrees up and down (sin = 0.5), the row just above
    // the middle along the horizon; the blend follows the sky's curve.
    const auto expect = [&](int y, const Color& towards, float amount) {
        const Color& h = f.sky.horizon;
        const auto px = shot.Pixel(width_ / 2, y);
        const auto channel = [&](float a, float b) { return static_cast<int>(std::lround((a + (b - a) * amount) * 255)); };
        EXPECT_TRUE(Near(px, channel(h.r, towards.r), channel(h.g, towards.g), channel(h.b, towards.b), 4))
            << "row " << y << ": " << int(px[0]) << " " << int(px[1]) << " " << int(px[2]);
    };
    expect(height_ / 2 - 1, f.sky.top, 0.0f);
    expect(0, f.sky.top, std::pow(0.5f, 0.6f));
    expect(height_ - 1, f.sky.ground, std::pow(0.5f, 0.4f));
}

TEST_F(WindowRender, ScreenshotSavesTheFrameAsPng) {
    renderer_->Render(Scene(), width_, height_);
    const auto path = (std::filesystem::temp_directory_path() / "ms_render_shot.png").string();
    std::string error;
    ASSERT_TRUE(Screenshot::Save(path, width_, height_, error)) << error;
    const auto back = Bitmap::Load(path, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->Width(), width_);
    EXPECT_EQ(back->Height(), height_);
    EXPECT_EQ(back->Pixel(width_ / 2, height_ / 2), Screenshot::Capture(width_, height_).Pixel(width_ / 2, height_ / 2));
    std::filesystem::remove(path);
    EXPECT_FALSE(Screenshot::Save(path, 0, 0, error));
}

TEST_F(WindowRender, SyntheticFingerEventsDriveJoystickAndButton) {
    InputDevices input;
    input.SetViewport(window_->Width(), window_->Height(), canvas_.Width(), canvas_.Height());
    OnScreenJoystick stick({0, 360, 640, 360}, 100);
    TouchButton fire({1100, 550, 120, 120});
    auto push = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    auto frame = [&] {
        input.NewFrame();
        stick.Update(input.Fingers());
        fire.Update(input.Fingers());
    };
    const float w = canvas_.Width(), h = canvas_.Height();
    push(SDL_FINGERDOWN, 1, 200 / w, 500 / h);
    push(SDL_FINGERDOWN, 2, 1160 / w, 610 / h);
    frame();
    EXPECT_TRUE(stick.Active());
    EXPECT_TRUE(fire.PressedThisFrame());
    push(SDL_FINGERMOTION, 1, 260 / w, 440 / h);
    frame();
    EXPECT_NEAR(stick.Horizontal(), 0.6f, 0.01f);
    EXPECT_NEAR(stick.Vertical(), 0.6f, 0.01f);
    EXPECT_TRUE(fire.Held());
    push(SDL_FINGERUP, 2, 1150 / w, 600 / h);
    push(SDL_FINGERUP, 1, 260 / w, 440 / h);
    frame();
    EXPECT_TRUE(fire.ClickedThisFrame());
    EXPECT_EQ(stick.Horizontal(), 0.0f);
}

TEST_F(WindowRender, VsyncAndFullscreenToggle) {
    // Xvfb has no swap control at all: a refusal must leave the recorded state alone.
    for (const bool on : {true, false}) {
        const bool before = window_->Vsync();
        EXPECT_EQ(window_->Vsync(), window_->SetVsync(on) ? on : before);
    }
    // A bare X server may refuse fullscreen; either way the window stays usable.
    if (window_->ToggleFullscreen()) {
        EXPECT_TRUE(window_->Fullscreen());
        EXPECT_TRUE(window_->SetFullscreen(false));
    }
    EXPECT_FALSE(window_->Fullscreen());
    EXPECT_GT(window_->DrawableWidth(), 0);
    Window::SetScreenSleep(false);
    Window::SetCursorVisible(true);
}

TEST(WindowHeadless, DisplayCheckAnswersAndStaysStable) {
    // Must return promptly both with and without a display, and agree with itself.
    EXPECT_EQ(Window::DisplayAvailable(), Window::DisplayAvailable());
}

TEST(WindowHeadless, BadSizeIsRefusedWithAReason) {
    std::string error;
    WindowOptions options;
    options.width = 0;
    EXPECT_EQ(Window::Create(options, error), nullptr);
    EXPECT_NE(error.find("0x720"), std::string::npos) << error;
}

}  // namespace
}  // namespace ms::gfx
