// The settings screen in a window, worked by the mouse and the keys as a player would: it opens from
// the main menu, its changes reach the window and the renderer at once and are in options.json
// before the next frame, F11 goes through the same options, and Escape leaves the screen. These need
// a display; without one they skip. CI runs them under xvfb-run.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "FrameRunner.h"
#include "SdlEvents.h"
#include "TempDir.h"
#include "app/GameSession.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/services/PlayerOptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/view/KeyFocus.h"
#include "platform/view/ViewSystem.h"

extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace ms {
namespace {

constexpr const char* kScreen = "/MenuCanvas/Settings";

class WindowSettings : public testing::Test {
protected:
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        if (!gfx::Window::DisplayAvailable()) GTEST_SKIP() << "no display";
        Log::SetStderr(false);
        Input::Reset();
        SessionConfig config;
        config.dataDir = dir_.Path();
        config.gameData = MECHSHIFT_TEST_DATA_DIR;
        config.openAddresses = false;
        session_ = std::make_unique<GameSession>(config);
        std::string error;
        const std::string menu = "MainMenu";
        if (__lsan_disable) __lsan_disable();
        const bool open = session_->OpenWindow(error);
        const bool started = open && session_->Start(&menu, error);
        if (started) Frames(3);
        if (__lsan_enable) __lsan_enable();
        ASSERT_TRUE(open) << error;
        ASSERT_TRUE(started) << error;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        session_.reset();
        Log::SetStderr(true);
    }

    ViewSystem& View() const { return *session_->view(); }
    void Frames(int n) const { test::FrameRunner(session_->engine()).Frames(n); }
    GameObject* Find(const std::string& path) const { return session_->engine().ActiveScene()->FindByPath(path); }
    Button* ButtonAt(const std::string& path) const {
        GameObject* o = Find(path);
        return o ? o->GetComponent<Button>() : nullptr;
    }
    std::string Shown(const std::string& row) const {
        GameObject* o = Find(std::string(kScreen) + "/Main/" + row + "/Value");
        return o && o->GetComponent<Text>() ? o->GetComponent<Text>()->text : "(none)";
    }
    PlayerOptionValues Saved() const {
        PlayerOptions read;
        read.Open(dir_.Path());
        return read.Values();
    }

    std::optional<std::pair<int, int>> WidgetCentre(const GameObject& object) const {
        for (const HudWidget& w : View().Hud().widgets)
            if (w.object == &object) {
                const gfx::Window& win = *View().GetWindow();
                const float x = (w.rect.x + w.rect.w * 0.5f) * static_cast<float>(win.Width()) / static_cast<float>(win.DrawableWidth());
                const float y = (w.rect.y + w.rect.h * 0.5f) * static_cast<float>(win.Height()) / static_cast<float>(win.DrawableHeight());
                return std::make_pair(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
            }
        return std::nullopt;
    }
    // Moves the mouse onto the button at `path` and clicks it with the left button.
    void Click(const std::string& path) const {
        const Button* b = ButtonAt(path);
        ASSERT_TRUE(b) << path;
        const auto at = WidgetCentre(b->gameObject());
        ASSERT_TRUE(at) << path << " is not on the HUD";
        test::ClickAt(at->first, at->second, [this](int n) { Frames(n); });
    }
    void Key(SDL_Scancode code) const { test::TapKey(code, [this](int n) { Frames(n); }); }

    test::TempDir dir_;
    std::unique_ptr<GameSession> session_;
};

TEST_F(WindowSettings, MouseChangesApplyAtOnceAndAreSaved) {
    Click("/MenuCanvas/SettingsButton");
    ASSERT_TRUE(Find(kScreen)->activeSelf());
    Frames(1);

    // The lowest preset: no shadow pass and a smaller 3D view than the window.
    Click(std::string(kScreen) + "/Main/Quality/Down");
    EXPECT_EQ(Shown("Quality"), "LOW");
    EXPECT_FALSE(View().Quality().shadows);
    EXPECT_LT(View().Quality().resolutionScale, 1.0f);
    EXPECT_EQ(Saved().quality, QualityPreset::Low);

    Click(std::string(kScreen) + "/Main/Fullscreen/Up");
    EXPECT_EQ(Shown("Fullscreen"), "ON");
    EXPECT_TRUE(View().GetWindow()->Fullscreen());
    EXPECT_TRUE(Saved().fullscreen);

    Click(std::string(kScreen) + "/Main/Effects/Down");
    EXPECT_EQ(Shown("Effects"), "90%");
    EXPECT_FLOAT_EQ(Saved().effectsVolume, 0.9f);

    Click(std::string(kScreen) + "/Main/Back");
    EXPECT_FALSE(Find(kScreen)->activeSelf());
    EXPECT_TRUE(ButtonAt("/MenuCanvas/PlayButton")->CanRespond());
}

TEST_F(WindowSettings, KeysWorkTheScreenAndF11IsStoredLikeTheToggle) {
    // F11 on the menu: the window goes full screen and the choice is kept.
    Key(SDL_SCANCODE_F11);
    EXPECT_TRUE(View().GetWindow()->Fullscreen());
    EXPECT_TRUE(Saved().fullscreen);

    Key(SDL_SCANCODE_O);  // the SETTINGS button's key
    ASSERT_TRUE(Find(kScreen)->activeSelf());
    Frames(1);
    EXPECT_EQ(Shown("Fullscreen"), "ON");
    EXPECT_EQ(View().Focus().Focused(), ButtonAt(std::string(kScreen) + "/Main/Back"));

    // F11 again with the screen open: its row follows.
    Key(SDL_SCANCODE_F11);
    EXPECT_FALSE(View().GetWindow()->Fullscreen());
    EXPECT_EQ(Shown("Fullscreen"), "OFF");
    EXPECT_FALSE(Saved().fullscreen);

    // Up from BACK reaches the quality row; Enter on its step works it.
    Key(SDL_SCANCODE_UP);
    Button* focused = View().Focus().Focused();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->transform().parent()->gameObject().name(), "Quality");
    Key(SDL_SCANCODE_RETURN);
    EXPECT_NE(Shown("Quality"), "MEDIUM");
    EXPECT_NE(Saved().quality, QualityPreset::Medium);

    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(Find(kScreen)->activeSelf());
}

}  // namespace
}  // namespace ms
