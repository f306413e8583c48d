// The game's front end in a window, from the splash to level 1, worked as a player would: by the mouse
// (SDL button events at the buttons' places on screen) or by the keys alone (the arrows move the
// focus, Enter works it). These need a display; without one they skip. CI runs them under xvfb-run.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "FrameRunner.h"
#include "SdlEvents.h"
#include "TempDir.h"
#include "app/App.h"
#include "app/GameSession.h"
#include "level/GameManager.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/view/KeyFocus.h"
#include "platform/view/ViewSystem.h"

// LeakSanitizer's switches in sanitizer builds (see the gameplay HUD window test). Weak, so the
// test links without sanitizers too.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace ms {
namespace {

enum class Way { Mouse, Keys };
const char* NameOf(Way w) { return w == Way::Mouse ? "Mouse" : "Keys"; }
void PrintTo(Way w, std::ostream* os) { *os << NameOf(w); }

class FrontEndWindow : public testing::TestWithParam<Way> {
protected:
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        if (!gfx::Window::DisplayAvailable()) GTEST_SKIP() << "no display";
        Log::SetStderr(false);
        Input::Reset();
        SessionConfig config;
        config.dataDir = dir_.Path();
        config.gameData = MECHSHIFT_TEST_DATA_DIR;
        config.openAddresses = false;  // a stray click on a link must not start a browser
        session_ = std::make_unique<GameSession>(config);
        std::string error;
        if (__lsan_disable) __lsan_disable();
        const bool open = session_->OpenWindow(error);
        const bool started = open && session_->Start(nullptr, error);  // build index 0: the splash
        if (started) Frames(2);
        if (__lsan_enable) __lsan_enable();
        ASSERT_TRUE(open) << error;
        ASSERT_TRUE(started) << error;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        session_.reset();
        Log::SetStderr(true);
    }

    std::string SceneName() const { return session_->engine().ActiveScene()->name(); }
    ViewSystem& View() const { return *session_->view(); }
    void Frames(int n) const { test::FrameRunner(session_->engine()).Frames(n); }
    // Frames until `done` holds, at most `frames` of them.
    template <class F> bool FramesUntil(int frames, F&& done) const {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    Button* ButtonAt(const char* path) const {
        GameObject* o = session_->engine().ActiveScene()->FindByPath(path);
        return o ? o->GetComponent<Button>() : nullptr;
    }

    // Waits for the scene `name` and the button at `path` on it, shown and laid out on the HUD.
    void ReachScreen(const char* name, const char* path, int frames) const {
        ASSERT_TRUE(FramesUntil(frames, [&] {
            if (SceneName() != name) return false;
            const Button* b = ButtonAt(path);
            return b && b->CanRespond() && WidgetCentre(b->gameObject());
        })) << "no " << path << " in " << name << "; the scene is " << SceneName();
        Frames(1);  // the key focus finds the panel in the layout of the frame before
    }

    // The centre of the object's widget in window coordinates, as the HUD laid it out this frame.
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
    void Click(const char* path) const {
        const Button* b = ButtonAt(path);
        ASSERT_TRUE(b);
        const auto at = WidgetCentre(b->gameObject());
        ASSERT_TRUE(at);
        test::ClickAt(at->first, at->second, [this](int n) { Frames(n); });
    }
    void Key(SDL_Scancode code) const { test::TapKey(code, [this](int n) { Frames(n); }); }
    // Presses `code` and checks that the focus went to the button at `path`.
    void MoveFocus(SDL_Scancode code, const char* path) const {
        Key(code);
        EXPECT_EQ(View().Focus().Focused(), ButtonAt(path)) << SDL_GetScancodeName(code) << " did not focus " << path;
    }

    test::TempDir dir_;
    std::unique_ptr<GameSession> session_;
};

TEST_P(FrontEndWindow, GoesFromTheSplashThroughConsentMenuAndSelectionIntoLevelOne) {
    const bool mouse = GetParam() == Way::Mouse;
    auto& prefs = session_->services().prefs;
    ASSERT_EQ(SceneName(), "Splash");

    // The title card moves on by itself after 6 s of game time; the first start asks for consent.
    ReachScreen("Consent", "/ConsentCanvas/Consent/Dialog/YesButton", 8 * 60);
    if (mouse) {
        Click("/ConsentCanvas/Consent/Dialog/YesButton");
    } else {
        // The focus opens on the default button, yes; no sits to its left.
        EXPECT_EQ(View().Focus().Focused(), ButtonAt("/ConsentCanvas/Consent/Dialog/YesButton"));
        MoveFocus(SDL_SCANCODE_LEFT, "/ConsentCanvas/Consent/Dialog/NoButton");
        MoveFocus(SDL_SCANCODE_RIGHT, "/ConsentCanvas/Consent/Dialog/YesButton");
        Key(SDL_SCANCODE_RETURN);
    }
    ReachScreen("MainMenu", "/MenuCanvas/PlayButton", 60);
    EXPECT_EQ(prefs.ReadInt("IsFirstTime"), 1) << "yes was not the button worked";

    if (mouse) {
        Click("/MenuCanvas/PlayButton");
    } else {
        EXPECT_EQ(View().Focus().Focused(), ButtonAt("/MenuCanvas/PlayButton"));
        MoveFocus(SDL_SCANCODE_RIGHT, "/MenuCanvas/RateButton");
        MoveFocus(SDL_SCANCODE_LEFT, "/MenuCanvas/PlayButton");
        Key(SDL_SCANCODE_RETURN);
    }
    ReachScreen("LevelSelection", "/SelectionCanvas/Grid/Level01", 10 * 60);
    // A fresh store opens level 1 only.
    EXPECT_FALSE(ButtonAt("/SelectionCanvas/Grid/Level02")->interactable);

    if (mouse) {
        Click("/SelectionCanvas/Grid/Level01");
    } else {
        EXPECT_EQ(View().Focus().Focused(), ButtonAt("/SelectionCanvas/Grid/Level01"));
        Key(SDL_SCANCODE_RETURN);
    }
    // The level scene, with its walkable mesh built on this first visit, then its set-up a second in.
    ASSERT_TRUE(FramesUntil(60 * 60, [&] { return SceneName() == "GamePlay"; })) << "still in " << SceneName();
    EXPECT_EQ(prefs.ReadInt("CurrentLevel"), 0);
    ASSERT_TRUE(FramesUntil(3 * 60, [&] { return GameManager::instance && GameManager::instance->activeLevel; }));
    EXPECT_EQ(GameManager::instance->levelNo, 0);
    EXPECT_EQ(session_->services().analytics.CountSince(0, "Level Selection"), 1u);
}

INSTANTIATE_TEST_SUITE_P(FrontEndWindowWays, FrontEndWindow, testing::Values(Way::Mouse, Way::Keys),
                         [](const testing::TestParamInfo<Way>& info) { return std::string(NameOf(info.param)); });

// The program itself in a window: with no options it opens on the title card; with --bot the
// autoplayer finds its way from there into level 1 while the scene loads run in the background.
TEST(FrontEndWindowProgram, OpensOnTheSplashAndTheBotFindsItsWayIntoLevelOne) {
    if (!gfx::Window::DisplayAvailable()) GTEST_SKIP() << "no display";
    struct Case {
        const char* name;
        bool bot;
        double seconds;
        const char* scene;
        nlohmann::json level;
    };
    for (const Case& c : {Case{"no options", false, 1, "Splash", nullptr}, Case{"--bot", true, 20, "GamePlay", 1}}) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        Options o;
        o.bot = c.bot;
        o.seconds = c.seconds;
        o.seed = 1;
        o.quiet = true;
        o.dataDir = dir / "data";  // never the player's own store
        o.report = dir / "report.json";
        if (__lsan_disable) __lsan_disable();
        const int status = App(o).Run();
        if (__lsan_enable) __lsan_enable();
        ASSERT_EQ(status, 0);
        std::ifstream in(*o.report);
        const nlohmann::json r = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(r.is_object());
        EXPECT_EQ(r["scene"], c.scene);
        EXPECT_EQ(r["level"], c.level);
    }
}

}  // namespace
}  // namespace ms
