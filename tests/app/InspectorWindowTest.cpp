// The inspector over the real gameplay scene in a window: F1 opens it and it draws; F1 again closes
// it. Needs a display; without one it skips (CI runs it under xvfb-run).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "TempDir.h"
#include "app/GameSession.h"
#include "app/Inspector.h"
#include "platform/core/Log.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Window.h"
#include "platform/view/ViewSystem.h"

extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace ms {
namespace {

void PressKey(SDL_Scancode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = key;
    e.key.keysym.sym = SDL_GetKeyFromScancode(key);
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
}

TEST(WindowInspector, F1OpensItOverTheGameAndClosesIt) {
    if (!gfx::Window::DisplayAvailable()) GTEST_SKIP() << "no display";
    Log::SetStderr(false);
    const test::TempDir dir;
    SessionConfig config;
    config.dataDir = dir.Path();
    config.gameData = MECHSHIFT_TEST_DATA_DIR;
    GameSession session(config);
    std::string error;
    if (__lsan_disable) __lsan_disable();
    const bool open = session.OpenWindow(error);
    if (!open && __lsan_enable) __lsan_enable();
    ASSERT_TRUE(open) << error;
    const std::string gameplay = "GamePlay";
    ASSERT_TRUE(session.Start(&gameplay, error)) << error;
    {
        Inspector inspector(session);
        const auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) session.Frame(1.0 / 60);
        };
        const auto shoot = [&](const char* name) {
            const std::string path = dir / name;
            std::string why;
            EXPECT_TRUE(session.view()->SaveScreenshot(path, why)) << why;
            auto shot = gfx::Bitmap::Load(path, why);
            return shot ? std::move(*shot) : gfx::Bitmap();
        };
        // Held still, so that pictures differ only by the inspector.
        session.engine().Clock().SetTimeScale(0);
        frames(3);
        const gfx::Bitmap closed = shoot("closed.png");

        PressKey(SDL_SCANCODE_F1);
        frames(3);
        EXPECT_TRUE(inspector.IsOpen());
        const gfx::Bitmap shown = shoot("open.png");
        if (__lsan_enable) __lsan_enable();

        ASSERT_FALSE(closed.Empty());
        ASSERT_FALSE(shown.Empty());
        // Its window sits at the top left; most of that area changes, the far corner does not.
        int changed = 0, samples = 0;
        for (int y = 60; y < 500; y += 10)
            for (int x = 30; x < 440; x += 10) {
                const auto a = closed.Pixel(x, y), b = shown.Pixel(x, y);
                ++samples;
                if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24) ++changed;
            }
        EXPECT_GT(changed, samples / 2) << changed << " of " << samples;
        const int w = closed.Width(), h = closed.Height();
        EXPECT_EQ(closed.Pixel(w - 5, h / 2), shown.Pixel(w - 5, h / 2));

        // F1 again closes it; F5 is a reload request for the program, never a key for the game.
        PressKey(SDL_SCANCODE_F1);
        frames(2);
        EXPECT_FALSE(inspector.IsOpen());
        PressKey(SDL_SCANCODE_F5);
        frames(1);
        EXPECT_TRUE(inspector.TakeReloadRequest());
        EXPECT_FALSE(inspector.TakeReloadRequest());
    }
}

}  // namespace
}  // namespace ms
