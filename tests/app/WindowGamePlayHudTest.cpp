// The real gameplay scene and HUD in a window, worked by pointer alone. These need a display; without
// one they skip. CI runs them under xvfb-run.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "FrameRunner.h"
#include "TempDir.h"
#include "app/GameSession.h"
#include "combat/PlayerBulletMover.h"
#include "platform/core/Bind.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/view/InputButton.h"
#include "platform/view/ViewSystem.h"
#include "player/PlayerShootingControls.h"
#include "ui/UIManager.h"

// LeakSanitizer's switches in sanitizer builds (its suppressions live beside the minimap window
// test, one per program). Weak, so the test links without sanitizers too.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace ms {
namespace {

// Added to every HUD button's press, release and click lists: shows that a pointer reached the
// button's bindings whether or not the game's own operation exists yet.
class ButtonProbe : public Component {
    MS_COMPONENT(ButtonProbe, Component)
public:
    static void Bind(TypeBuilder<ButtonProbe>& t) {
        t.Method("Pressed", &ButtonProbe::Pressed).Method("Released", &ButtonProbe::Released).Method("Clicked", &ButtonProbe::Clicked);
    }
    void Pressed(std::string b) { ++presses[b]; }
    void Released(std::string b) { ++releases[b]; }
    void Clicked(std::string b) { ++clicks[b]; }
    std::map<std::string, int> presses, releases, clicks;
};

enum class Pointer { Mouse, Finger };
const char* NameOf(Pointer p) { return p == Pointer::Mouse ? "Mouse" : "Finger"; }
void PrintTo(Pointer p, std::ostream* os) { *os << NameOf(p); }

Scene& ActiveScene(GameSession& s) { return *s.engine().ActiveScene(); }

template <class T> T* Find(GameSession& s, const std::string& path) {
    GameObject* o = ActiveScene(s).FindByPath(path);
    return o ? o->GetComponent<T>() : nullptr;
}

// The bullets fired while `frames` frames run: bullets may hit something and go within a frame or
// two, so each frame's are collected.
std::set<std::uint64_t> BulletsDuring(GameSession& s, int frames) {
    std::set<std::uint64_t> ids;
    std::vector<Component*> found;
    for (int i = 0; i <= frames; ++i) {
        if (i > 0) s.Frame(test::kFrame);
        found.clear();
        ActiveScene(s).FindAllOfType(PlayerBulletMover::StaticType(), false, found);
        for (const Component* c : found) ids.insert(std::uint64_t{c->Id().index} << 32 | c->Id().generation);
    }
    return ids;
}

// One on-screen control and what holding it, then lifting, must do beyond reaching its bindings.
struct Control {
    const char* path;
    std::function<void(GameSession&)> whileHeld;  // checked after the pointer has rested on it
    std::function<void(GameSession&)> afterLift;
};

class WindowGamePlayHud : public testing::TestWithParam<Pointer> {
protected:
    static void SetUpTestSuite() {
        if (!gfx::Window::DisplayAvailable()) return;
        Log::SetStderr(false);  // the level's own chatter; failures say what they need
        dir_ = new test::TempDir();
        SessionConfig config;
        config.dataDir = dir_->Path();
        config.gameData = MECHSHIFT_TEST_DATA_DIR;
        session_ = new GameSession(config);
        RegisterComponent<ButtonProbe>();
        std::string error;
        // The story box shows only on a first start ever; skip it, play level 1.
        session_->services().prefs.WriteInt("Story", 1);
        session_->services().prefs.WriteInt("CurrentLevel", 0);
        const std::string scene = "GamePlay";
        // The driver builds its draw code on first use and keeps it for the process.
        if (__lsan_disable) __lsan_disable();
        const bool open = session_->OpenWindow(error);
        const bool started = open && session_->Start(&scene, error);
        if (started) test::FrameRunner(session_->engine()).Frames(2);
        if (__lsan_enable) __lsan_enable();
        ASSERT_TRUE(open) << error;
        ASSERT_TRUE(started) << error;
    }
    static void TearDownTestSuite() {
        delete session_;
        delete dir_;
        session_ = nullptr;
        dir_ = nullptr;
        SDL_Quit();
        Log::SetStderr(true);
    }
    void SetUp() override {
        if (!session_ || !session_->view()) GTEST_SKIP() << "no display";
        Input::Reset();
        std::string error;
        ASSERT_TRUE(session_->LoadScene("GamePlay", error)) << error;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // The level starts after its intro and shows the robot panel.
        ASSERT_TRUE(Runner().RunUntil(15.0, [] {
            const GameObject* panel = ActiveScene(*session_).FindByPath("/HUD/RobotControls");
            return panel && panel->activeInHierarchy() && ActiveScene(*session_).FindByPath("/HUD/GeneralUI")->activeInHierarchy();
        })) << "the level did not start";
        probe_ = ActiveScene(*session_).CreateObject("Probe")->AddComponent<ButtonProbe>();
        std::vector<Component*> buttons;
        ActiveScene(*session_).FindAllOfType(Button::StaticType(), true, buttons);
        for (Component* c : buttons) {
            auto* b = static_cast<Button*>(c);
            const std::string path = PathOf(b->gameObject());
            b->onPress.push_back(ButtonBinding::Call(&probe_->gameObject(), "ButtonProbe", "Pressed").With(path));
            b->onRelease.push_back(ButtonBinding::Call(&probe_->gameObject(), "ButtonProbe", "Released").With(path));
            b->onClick.push_back(ButtonBinding::Call(&probe_->gameObject(), "ButtonProbe", "Clicked").With(path));
        }
    }

    static std::string PathOf(const GameObject& o) {
        const Transform* parent = o.transform().parent();
        return (parent ? PathOf(parent->gameObject()) : std::string()) + "/" + o.name();
    }
    static test::FrameRunner Runner() { return test::FrameRunner(session_->engine()); }
    static ViewSystem& View() { return *session_->view(); }

    // The centre of a control in window coordinates, from where the HUD laid it out this frame.
    static bool CentreOf(const GameObject& object, float& x, float& y) {
        for (const HudWidget& w : View().Hud().widgets)
            if (w.object == &object) {
                const gfx::Window& win = *View().GetWindow();
                x = (w.rect.x + w.rect.w * 0.5f) * static_cast<float>(win.Width()) / static_cast<float>(win.DrawableWidth());
                y = (w.rect.y + w.rect.h * 0.5f) * static_cast<float>(win.Height()) / static_cast<float>(win.DrawableHeight());
                return true;
            }
        return false;
    }
    void Send(bool down, float x, float y) const {
        SDL_Event e{};
        if (GetParam() == Pointer::Mouse) {
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.which = 0;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = static_cast<int>(std::lround(x));
            e.button.y = static_cast<int>(std::lround(y));
        } else {
            e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
            e.tfinger.touchId = 1;
            e.tfinger.fingerId = 7;
            e.tfinger.x = x / static_cast<float>(View().GetWindow()->Width());
            e.tfinger.y = y / static_cast<float>(View().GetWindow()->Height());
            e.tfinger.pressure = 1;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    // The colour the HUD draws the object's own image in this frame.
    static std::optional<Color> DrawnColour(const GameObject& object) {
        const Image* image = object.GetComponent<Image>();
        for (const HudQuad& q : View().Hud().quads)
            if (image && q.source == image) return q.color;
        return std::nullopt;
    }

    // Holds the pointer on each control for a fifth of a second, then lifts it, checking along the way
    // that it reached the control's Button (press, pressed colour, release, click), its InputButton
    // (the input held while resting on it) and the game bindings, and that it had its effect.
    void WorkEach(const std::vector<Control>& controls) {
        for (const Control& c : controls) {
            SCOPED_TRACE(c.path);
            GameObject* object = ActiveScene(*session_).FindByPath(c.path);
            ASSERT_TRUE(object && object->activeInHierarchy());
            Button* button = object->GetComponent<Button>();
            const InputButton* input = object->GetComponent<InputButton>();
            float x = 0, y = 0;
            ASSERT_TRUE(CentreOf(*object, x, y)) << "not a widget on the HUD";
            const std::size_t logFrom = Log::LineCount();

            Send(true, x, y);
            Runner().Frames(12);  // frames, not game time: pause stops the clock
            if (button) {
                EXPECT_TRUE(button->IsPressed());
                EXPECT_EQ(probe_->presses[c.path], 1);
                EXPECT_EQ(probe_->releases[c.path], 0);
                const Color normal = object->GetComponent<Image>()->color;
                const std::optional<Color> drawn = DrawnColour(*object);
                ASSERT_TRUE(drawn);
                EXPECT_NEAR(drawn->r, normal.r * button->pressedColor.r, 1e-4) << "not darkened while held";
                EXPECT_LT(drawn->g + drawn->b + drawn->r, normal.r + normal.g + normal.b);
            }
            if (input) {
                EXPECT_TRUE(Input::GetButton(input->buttonName));
            }
            if (c.whileHeld) c.whileHeld(*session_);

            Send(false, x, y);
            Runner().Frames(1);
            if (button) {
                EXPECT_FALSE(button->IsPressed());
                EXPECT_EQ(probe_->releases[c.path], 1);
                EXPECT_EQ(probe_->clicks[c.path], 1);
                ExpectGameBindingsRan(*button, logFrom);
            }
            if (input) {
                EXPECT_FALSE(Input::GetButton(input->buttonName));
            }
            if (c.afterLift) c.afterLift(*session_);
        }
    }

    // A game binding whose operation does not exist yet must still have been tried: the engine says
    // so in the log. One that resolves ran silently, and its effect is the control's own check.
    static void ExpectGameBindingsRan(const Button& button, std::size_t logFrom) {
        for (const auto* list : {&button.onPress, &button.onRelease, &button.onClick})
            for (const ButtonBinding& b : *list) {
                if (b.component == "ButtonProbe") continue;
                const TypeInfo* type = TypeInfo::Find(b.component);
                const GameObject* target = b.target.Get();
                const Component* on = type && target ? target->GetComponent(*type) : nullptr;
                if (on && on->Type().HasMethodNamed(b.method)) continue;
                bool said = false;
                for (const std::string& line : Log::LinesSince(logFrom)) said |= line.find(b.Describe()) != std::string::npos;
                EXPECT_TRUE(said) << b.Describe() << " was not tried";
            }
    }

    // The screen pixel in the FIRE button's disc left of its label, from a screenshot of this frame.
    std::array<std::uint8_t, 4> FireDiscPixel() const {
        const GameObject* fire = ActiveScene(*session_).FindByPath("/HUD/RobotControls/FireButton");
        float x = 0, y = 0;
        if (!fire || !CentreOf(*fire, x, y)) return {};
        const gfx::Window& win = *View().GetWindow();
        x -= 40 * static_cast<float>(win.Height()) / 720.0f;
        const std::string path = (std::filesystem::path(dir_->Path()) / "fire.png").string();
        std::string error;
        EXPECT_TRUE(View().SaveScreenshot(path, error)) << error;
        const auto shot = gfx::Bitmap::Load(path, error);
        EXPECT_TRUE(shot) << error;
        if (!shot) return {};
        return shot->Pixel(static_cast<int>(x * static_cast<float>(win.DrawableWidth()) / static_cast<float>(win.Width())),
                           static_cast<int>(y * static_cast<float>(win.DrawableHeight()) / static_cast<float>(win.Height())));
    }

    static void ShowPanel(const char* operation) {
        GameObject* ui = ActiveScene(*session_).FindByPath("/UIManager");
        ButtonBinding::Call(ui, "UIManager", "DisableAllControls").Invoke();
        ButtonBinding::Call(ui, "UIManager", operation).Invoke();
        Runner().Frames(2);
    }

    ButtonProbe* probe_ = nullptr;
    static test::TempDir* dir_;
    static GameSession* session_;
};
test::TempDir* WindowGamePlayHud::dir_ = nullptr;
GameSession* WindowGamePlayHud::session_ = nullptr;

TEST_P(WindowGamePlayHud, RobotPanelFiresAndDarkensWhileHeldAndStartsEachPower) {
    auto* robot = Find<PlayerShootingControls>(*session_, "/Robot");
    ASSERT_TRUE(robot);
    auto bulletsBefore = std::make_shared<std::set<std::uint64_t>>();
    // The button's red (#d83a2e), on screen; held, times the pressed tint (0.78).
    const auto idle = FireDiscPixel();
    EXPECT_NEAR(idle[0], 0xd8, 4);
    EXPECT_NEAR(idle[1], 0x3a, 4);
    const std::vector<Control> controls = {
        {"/HUD/RobotControls/FireButton",
         [this, bulletsBefore](GameSession& s) {
             const auto held = FireDiscPixel();
             EXPECT_NEAR(held[0], 0xd8 * 0.78, 4);
             EXPECT_NEAR(held[1], 0x3a * 0.78, 4);
             // A pair every 0.3 s while held: at least two more pairs in 0.7 s.
             const auto fired = BulletsDuring(s, 42);
             EXPECT_GE(fired.size(), 4u);
             *bulletsBefore = fired;
         },
         [bulletsBefore](GameSession& s) {
             for (std::uint64_t id : BulletsDuring(s, 30)) EXPECT_TRUE(bulletsBefore->count(id)) << "fired after the lift";
         }},
        {"/HUD/RobotControls/StompButton", nullptr,
         [robot](GameSession& s) {
             EXPECT_TRUE(robot->stomp);
             EXPECT_FALSE(Find<Button>(s, "/HUD/RobotControls/StompButton")->interactable);
         }},
        {"/HUD/RobotControls/KickButton", nullptr,
         [robot](GameSession&) { EXPECT_TRUE(robot->kickCollider->activeSelf()); }},
        {"/HUD/RobotControls/WhackButton", nullptr,
         [robot](GameSession&) { EXPECT_TRUE(robot->whackCollider->activeSelf()); }},
        {"/HUD/RobotControls/CrouchButton", nullptr,
         [robot](GameSession& s) {
             EXPECT_TRUE(robot->crouch);
             EXPECT_FALSE(Find<Button>(s, "/HUD/RobotControls/CrouchButton")->interactable);
         }},
        {"/HUD/RobotControls/ToCrocButton", nullptr, nullptr},
    };
    WorkEach(controls);
}

TEST_P(WindowGamePlayHud, CrocAndBikePanelsReachTheirBindingsAndInputs) {
    ShowPanel("EnableHorseControls");
    WorkEach({
        {"/HUD/CrocControls/GunButton", nullptr, nullptr},
        {"/HUD/CrocControls/MissileButton", nullptr, nullptr},
        {"/HUD/CrocControls/SweepButton", nullptr, nullptr},
        {"/HUD/CrocControls/FlameButton", nullptr, nullptr},
        {"/HUD/CrocControls/ChargeButton", nullptr, nullptr},
        {"/HUD/CrocControls/ToRobotButton", nullptr, nullptr},
    });
    // A transform button starts a change, which takes every panel away: show it again for the next.
    ShowPanel("EnableHorseControls");
    WorkEach({{"/HUD/CrocControls/ToBikeButton", nullptr, nullptr}});
    ShowPanel("EnableBikeControls");
    WorkEach({
        {"/HUD/BikeControls/GunButton", nullptr, nullptr},
        {"/HUD/BikeControls/GunButton1", nullptr, nullptr},
        {"/HUD/BikeControls/MissileButton", nullptr, nullptr},
        {"/HUD/BikeControls/TruckGunButton", nullptr, nullptr},
        {"/HUD/BikeControls/ToCrocButton", nullptr, nullptr},
    });
}

TEST_P(WindowGamePlayHud, PauseStopsTimeAndResumeRestartsIt) {
    WorkEach({
        {"/HUD/GeneralUI/PauseButton", nullptr,
         [](GameSession& s) {
             EXPECT_EQ(s.engine().Clock().timeScale(), 0.0f);
             EXPECT_TRUE(ActiveScene(s).FindByPath("/HUD/PauseDialouge")->activeSelf());
         }},
        {"/HUD/PauseDialouge/Box/ResumeButton", nullptr,
         [](GameSession& s) {
             EXPECT_EQ(s.engine().Clock().timeScale(), 1.0f);
             EXPECT_FALSE(ActiveScene(s).FindByPath("/HUD/PauseDialouge")->activeSelf());
         }},
    });
}

INSTANTIATE_TEST_SUITE_P(WindowPointers, WindowGamePlayHud, testing::Values(Pointer::Mouse, Pointer::Finger),
                         [](const testing::TestParamInfo<Pointer>& info) { return std::string(NameOf(info.param)); });

}  // namespace
}  // namespace ms
