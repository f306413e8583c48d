// Needs a display; without one it skips. The app_window_xvfb entry runs it under xvfb-run.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "TempDir.h"
#include "app/GameSession.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Window.h"
#include "platform/standins/MiniMap.h"
#include "platform/view/ViewSystem.h"

// Read by LeakSanitizer in sanitizer builds: libdbus and the GL driver keep once-per-process state
// that is not ours to free. Weak, so the test links without sanitizers too.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:__pthread_once_slow\n";
}

namespace ms {
namespace {

bool Within(const std::array<std::uint8_t, 4>& px, float lo, float hi) {
    for (int i = 0; i < 3; ++i)
        if (px[i] < lo * 255 || px[i] > hi * 255) return false;
    return true;
}

int Difference(const std::array<std::uint8_t, 4>& a, const std::array<std::uint8_t, 4>& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

TEST(WindowMiniMap, TheGameplayMapShowsStreetsAndBlocksAroundThePlayerInsideItsRim) {
    if (!gfx::Window::DisplayAvailable()) GTEST_SKIP() << "no display";
    Log::SetStderr(false);
    const test::TempDir dir;
    const std::string& tmp = dir.Path();
    {
        SessionConfig config;
        config.dataDir = tmp;
        config.gameData = MECHSHIFT_TEST_DATA_DIR;
        GameSession session(config);
        std::string error;
        // The driver builds its draw code on first use and keeps it for the process: the first
        // frames, the map's among them, are drawn with leak checks off.
        if (__lsan_disable) __lsan_disable();
        const bool open = session.OpenWindow(error);
        if (!open && __lsan_enable) __lsan_enable();
        ASSERT_TRUE(open) << error;
        const std::string gameplay = "GamePlay";
        ASSERT_TRUE(session.Start(&gameplay, error)) << error;
        for (int i = 0; i < 5; ++i) session.Frame(1.0 / 60);
        GameObject* panel = session.engine().ActiveScene()->FindByPath("/HUD/MiniMapPanel");
        ASSERT_NE(panel, nullptr);
        // Held still, so that the two pictures below differ only by the map.
        Time::SetTimeScale(0);
        panel->SetActive(true);
        session.Frame(1.0 / 60);
        if (__lsan_enable) __lsan_enable();

        const MiniMap* map = panel->GetComponent<MiniMap>();
        const HudQuad* picture = nullptr;
        for (const HudQuad& q : session.view()->Hud().quads)
            if (q.source == map && q.kind == HudQuad::Kind::Picture) picture = &q;
        ASSERT_NE(picture, nullptr);
        const UiRect disc = picture->rect;
        const auto shoot = [&](const char* name) {
            const std::string path = tmp + "/" + name;
            std::string why;
            EXPECT_TRUE(session.view()->SaveScreenshot(path, why)) << why;
            auto shot = gfx::Bitmap::Load(path, why);
            EXPECT_TRUE(shot) << why;
            return shot ? std::move(*shot) : gfx::Bitmap();
        };
        const gfx::Bitmap shown = shoot("shown.png");
        panel->SetActive(false);
        session.Frame(1.0 / 60);
        const gfx::Bitmap hidden = shoot("hidden.png");
        ASSERT_FALSE(shown.Empty());
        ASSERT_FALSE(hidden.Empty());

        // Inside the rim: the district, with both streets and blocks in view.
        const float cx = disc.x + disc.w / 2, cy = disc.y + disc.h / 2, r = disc.w / 2;
        int inside = 0, streets = 0, blocks = 0, changed = 0;
        for (float dy = -r; dy <= r; dy += 4)
            for (float dx = -r; dx <= r; dx += 4) {
                if (dx * dx + dy * dy > 0.85f * r * r) continue;
                const int x = static_cast<int>(cx + dx), y = static_cast<int>(cy + dy);
                const auto px = shown.Pixel(x, y);
                ++inside;
                if (Within(px, 0.14f, 0.30f)) ++streets;
                if (Within(px, 0.50f, 0.68f)) ++blocks;
                if (Difference(px, hidden.Pixel(x, y)) > 24) ++changed;
            }
        ASSERT_GT(inside, 100);
        EXPECT_GT(streets, inside / 10) << "street samples " << streets << " of " << inside;
        EXPECT_GT(blocks, inside / 10) << "block samples " << blocks << " of " << inside;
        EXPECT_GT(changed, inside * 9 / 10);
        // Outside the rim, in the corners of the map's square, the scene shows through untouched.
        const float inset = r * 0.08f;
        for (const auto& [x, y] : {std::pair{disc.x + inset, disc.y + inset}, std::pair{disc.x + disc.w - inset, disc.y + inset},
                                  std::pair{disc.x + inset, disc.y + disc.h - inset},
                                  std::pair{disc.x + disc.w - inset, disc.y + disc.h - inset}}) {
            SCOPED_TRACE(testing::Message() << "corner " << x << "," << y);
            EXPECT_LE(Difference(shown.Pixel(static_cast<int>(x), static_cast<int>(y)),
                                 hidden.Pixel(static_cast<int>(x), static_cast<int>(y))), 6);
        }
        Time::SetTimeScale(1);
    }
    SDL_Quit();
}

}  // namespace
}  // namespace ms
