// These need a display; without one they skip. CI runs them under xvfb-run.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <set>

#include "ViewTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Bitmap.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/view/InputButton.h"
#include "platform/view/Joystick.h"
#include "platform/view/ParticleBurst.h"
#include "platform/view/ViewSystem.h"

// Read by LeakSanitizer in sanitizer builds: libdbus and the GL driver keep once-per-process state
// that is not ours to free. Weak, so the test links without sanitizers too.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));
// LeakSanitizer looks this hook up by name. Each line of the string is one pattern, so a further
// entry needs its own leak: prefix and newline.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:__pthread_once_slow\n";
}

namespace ms::viewtest {
namespace {

// Into the current engine.
bool LoadGameData() {
    RegisterAll();
    // The game's templates name game types this program does not register; the test scene uses
    // none of them, only assets.
    std::string error;
    const bool ok = AssetLibrary::LoadAll(MECHSHIFT_TEST_DATA_DIR, error);
    // ADD_FAILURE records the error without returning, which an ASSERT could not do in a function
    // that returns bool. The caller still has to stop on false.
    if (!ok) ADD_FAILURE() << error;
    return ok;
}

TEST(ViewSystemHeadless, OpenWithoutDisplaySaysSoAndFramesStillRun) {
    if (gfx::Window::DisplayAvailable()) GTEST_SKIP() << "a display is present";
    EngineFixture f;
    ViewSystem view;
    std::string error;
    EXPECT_FALSE(view.Open({}, error));
    EXPECT_NE(error.find("no display"), std::string::npos);
    f.engine.AddSystem(&view);
    f.engine.Frame(1.0 / 60);
    EXPECT_EQ(view.FramesDrawn(), 0);
    EXPECT_FALSE(view.SaveScreenshot("/tmp/never.png", error));
    // Locals die in reverse order, so view goes before the engine in f. Without this call the
    // engine would outlive a system it still has registered.
    f.engine.RemoveSystem(&view);
}

// One window for the whole suite: opening a GL context is the slow part. Each test loads the scene
// afresh.
class WindowView : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Leaving here keeps view_ null, which SetUp turns into a skip of each test.
        if (!gfx::Window::DisplayAvailable()) return;
        engine_ = new Engine();
        if (!LoadGameData()) return;
        view_ = new ViewSystem();
        ViewOptions options;
        options.window.vsync = false;
        options.dataDir = MECHSHIFT_TEST_DATA_DIR;
        options.audio = false;
        std::string error;
        // A weak function that was not linked in has a null address, hence the test before the
        // call. Both early returns come before this point, so a disable is matched by the enable
        // below.
        if (__lsan_disable) __lsan_disable();
        const bool open = view_->Open(options, error);
        scenes_ = new SceneManager(*engine_, MECHSHIFT_TEST_DATA_DIR);
        engine_->AddSystem(view_);
        engine_->AddSystem(scenes_);
        // The driver builds its draw code on first use and keeps it for the process.
        if (open && scenes_->LoadScene("ViewTest")) Frames(2);
        if (__lsan_enable) __lsan_enable();
        // A failed ASSERT returns from the function, so it comes last: by now leak checking is
        // back on and both systems are registered, as TearDownTestSuite expects.
        ASSERT_TRUE(open) << error;
    }
    static void TearDownTestSuite() {
        if (engine_) {
            // Both systems leave the engine before anything is deleted, and the engine goes last.
            // SDL shuts down after the view that used it is gone.
            engine_->RemoveSystem(scenes_);
            engine_->RemoveSystem(view_);
        }
        delete scenes_;
        delete view_;
        delete engine_;
        scenes_ = nullptr;
        view_ = nullptr;
        engine_ = nullptr;
        SDL_Quit();
    }
    void SetUp() override {
        // The null test must come first, since view_ stays null when setup stopped early. Skipping
        // in SetUp also keeps the test body from running.
        if (!view_ || !view_->IsOpen()) GTEST_SKIP() << "no display";
        Input::Reset();
        ASSERT_TRUE(scenes_->LoadScene("ViewTest")) << SceneManager::LastError();
        // Drops events left by an earlier test or by the window itself, so that the frames below
        // do not take them for input to this test.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Frames(2);
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Frame(1.0 / 60);
    }
    // x and y are in window units, while SDL finger events carry fractions of the window: 190 in a
    // window 1280 wide becomes about 0.148. The event is merely queued, so a test has to run a
    // frame before checking its effect.
    static void Touch(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x / static_cast<float>(view_->GetWindow()->Width());
        e.tfinger.y = y / static_cast<float>(view_->GetWindow()->Height());
        e.tfinger.pressure = 1;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Fills in the scancode and leaves the keycode at zero, so a binding that looked at keycodes
    // would not react to these events.
    static void Key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    template <class T> static T* Find(const char* path) {
        // Gives null when either the object or the component is missing. SetUp reloads the scene,
        // so look pointers up again in each test.
        GameObject* o = engine_->ActiveScene()->FindByPath(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // Compares red, green and blue separately and ignores alpha. With the default tolerance, 252,
    // 3, 255 passes for 255, 0, 255, but 251 in red does not.
    static bool Near(std::array<std::uint8_t, 4> px, int r, int g, int b, int tol = 3) {
        return std::abs(px[0] - r) <= tol && std::abs(px[1] - g) <= tol && std::abs(px[2] - b) <= tol;
    }

    static Engine* engine_;
    static ViewSystem* view_;
    static SceneManager* scenes_;
};
Engine* WindowView::engine_ = nullptr;
ViewSystem* WindowView::view_ = nullptr;
SceneManager* WindowView::scenes_ = nullptr;

TEST_F(WindowView, DrawsTheSceneAndTheHudImageInItsColourAtItsPlace) {
    EXPECT_GE(view_->FramesDrawn(), 2);
    // Tied to the content of the ViewTest scene: adding or removing a drawn object there changes
    // this number.
    EXPECT_EQ(view_->SceneStats().instances, 5);
    EXPECT_GT(view_->SceneStats().triangles, 0);
    const std::string path = (std::filesystem::temp_directory_path() / "ms_view_shot.png").string();
    std::string error;
    ASSERT_TRUE(view_->SaveScreenshot(path, error)) << error;
    const auto shot = gfx::Bitmap::Load(path, error);
    // Removed before the check on shot, so a picture that fails to load does not stay behind in
    // the temp directory.
    std::filesystem::remove(path);
    ASSERT_TRUE(shot) << error;
    // The screenshot is in drawable pixels, which can outnumber window units on a high-density
    // display.
    ASSERT_EQ(shot->Width(), view_->GetWindow()->DrawableWidth());

    std::set<std::uint32_t> colours;
    for (int y = 0; y < shot->Height(); y += 8)
        for (int x = 0; x < shot->Width(); x += 8) {
            const auto p = shot->Pixel(x, y);
            // Packs a pixel into one 24-bit key, so 255, 0, 255 becomes 0xFF00FF, and the set
            // counts distinct colours. Sampling every eighth pixel both ways is enough to tell a
            // rendered scene from a flat fill.
            colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
        }
    EXPECT_GT(colours.size(), 50u) << "frame looks blank";

    // Marker: 120x80 canvas units, 40 in from the top-left corner.
    const float s = static_cast<float>(shot->Height()) / 720.0f;
    // Turns canvas units into pixels, taking the canvas as 720 high. In a shot 1440 high s is 2,
    // so (100, 80) reads pixel (200, 160).
    auto at = [&](float x, float y) { return shot->Pixel(static_cast<int>(x * s), static_cast<int>(y * s)); };
    // The marker spans 40 to 160 across and 40 to 120 down. The probes are its centre, two points
    // 5 units inside opposite corners, then one 10 units past the right edge and one 10 below the
    // bottom.
    EXPECT_TRUE(Near(at(100, 80), 255, 0, 255));
    EXPECT_TRUE(Near(at(45, 45), 255, 0, 255));
    EXPECT_TRUE(Near(at(155, 115), 255, 0, 255));
    EXPECT_FALSE(Near(at(170, 80), 255, 0, 255));
    EXPECT_FALSE(Near(at(100, 130), 255, 0, 255));
}

TEST_F(WindowView, FingersSteerFireAndPressAtOnce) {
    auto* blast = Find<ParticleBurst>("/Effects/Blast");
    auto* fire = Find<InputButton>("/Hud/Fire");
    auto* action = Find<Button>("/Hud/Action");
    ASSERT_TRUE(blast && fire && action);
    // The burst may have played before this point, so the test checks the increase and not the
    // total.
    const int plays = blast->playCount;

    Touch(SDL_FINGERDOWN, 1, 190, 530);   // the stick
    Touch(SDL_FINGERDOWN, 2, 1160, 600);  // fire
    Frames(1);
    EXPECT_TRUE(Input::GetButton("FireBullets"));
    EXPECT_TRUE(Input::GetButtonDown("FireBullets"));
    EXPECT_TRUE(fire->held);

    // The finger moves 50 right and 50 up, and y grows downwards, so up must come out as a
    // positive Vertical. With a radius of 100 that is 0.5 on each axis; the distance of about 71
    // stays inside the circle.
    Touch(SDL_FINGERMOTION, 1, 240, 480);  // right and up by half the radius
    Touch(SDL_FINGERDOWN, 3, 950, 630);    // the action button
    Frames(1);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 0.02f);
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.5f, 0.02f);
    EXPECT_TRUE(action->IsPressed());
    EXPECT_EQ(blast->playCount, plays + 1);  // its press binding ran
    // Finger 2 sent nothing this frame, so its button must stay held while the other two fingers
    // act.
    EXPECT_TRUE(Input::GetButton("FireBullets"));

    Touch(SDL_FINGERUP, 3, 950, 630);
    Touch(SDL_FINGERUP, 2, 1160, 600);
    Frames(1);
    EXPECT_FALSE(action->IsPressed());
    EXPECT_FALSE(Input::GetButton("FireBullets"));
    EXPECT_TRUE(Input::GetButtonUp("FireBullets"));
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 0.02f);  // the stick is still held

    Touch(SDL_FINGERUP, 1, 240, 480);
    Frames(1);
    // Exact zero, with no tolerance: the stick has to centre within the frame that sees the finger
    // lift.
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

TEST_F(WindowView, KeyboardSteersFiresAndWorksKeyedButtons) {
    auto* blast = Find<ParticleBurst>("/Effects/Blast");
    ASSERT_TRUE(blast);
    const int plays = blast->playCount;
    Key(SDL_SCANCODE_W, true);
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_SPACE, true);
    Key(SDL_SCANCODE_E, true);
    Frames(1);
    // Keys give full deflection within one frame, and the diagonal is not scaled down to 0.707 per
    // axis.
    EXPECT_EQ(Input::GetAxis("Vertical"), 1.0f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), -1.0f);
    EXPECT_TRUE(Input::GetButton("FireBullets"));
    EXPECT_FALSE(Input::GetButton("FireMissile"));
    EXPECT_EQ(blast->playCount, plays + 1);
    EXPECT_TRUE(Find<Button>("/Hud/Action")->IsPressed());

    Key(SDL_SCANCODE_W, false);
    Key(SDL_SCANCODE_A, false);
    Key(SDL_SCANCODE_SPACE, false);
    Key(SDL_SCANCODE_E, false);
    Key(SDL_SCANCODE_LCTRL, true);
    // Four releases and one press are handled in the same frame, so bullets must stop as missiles
    // start.
    Frames(1);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_FALSE(Input::GetButton("FireBullets"));
    EXPECT_TRUE(Input::GetButton("FireMissile"));
    EXPECT_FALSE(Find<Button>("/Hud/Action")->IsPressed());
    Key(SDL_SCANCODE_LCTRL, false);
    // Lets the engine see the key go up, so it is not still held when the test ends.
    Frames(1);
}

TEST_F(WindowView, QuitEventEndsTheLoop) {
    // The view is shared by the suite, and nothing in the fixture clears a quit request, so a test
    // run after this one may find it still set.
    EXPECT_FALSE(view_->WantsQuit());
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    Frames(1);
    EXPECT_TRUE(view_->WantsQuit());
    EXPECT_GT(view_->FrameSeconds(), 0.0);
}

}  // namespace
}  // namespace ms::viewtest
