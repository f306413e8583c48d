/*
 * Feeds hand-built SDL events to InputDevices and checks the state it reports, with no real window
 * or device. A test opens a frame with BeginFrame, passes events to HandleEvent and reads the
 * result; the next BeginFrame clears one-frame flags such as down and pressed, while held keys and
 * buttons carry over. Positions arrive as fractions or window pixels and come out in canvas units.
 */
#include <gtest/gtest.h>

#include "platform/render/InputDevices.h"

namespace ms::gfx {
namespace {

// SDL gives finger positions as fractions of the window, 0 to 1, so they are scaled by the canvas
// size and not by the window size.
SDL_Event Touch(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Positions are in window pixels. A `which` of SDL_TOUCH_MOUSEID marks a mouse event that SDL made
// up from a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMove(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL sets `repeat` on the extra key-down events it sends while a key stays down.
SDL_Event Key(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event Axis(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

SDL_Event PadButton(Uint32 type, SDL_GameControllerButton b) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}

// For a size change data1 and data2 carry the new width and height; the focus event leaves them at
// 0.
SDL_Event WindowEvent(SDL_WindowEventID id, int w = 0, int h = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    e.window.data1 = w;
    e.window.data2 = h;
    return e;
}

// Every test starts with a 1280 x 720 window and a 1600 x 900 canvas, a factor of 1.25 each way.
// The two differ on purpose: a position left in window pixels would fail the checks.
class Input : public testing::Test {
protected:
    void SetUp() override { input.SetViewport(1280, 720, 1600, 900); }
    // Looks the finger up afresh on each call, since entries come and go between frames. Null
    // means no finger with that id is listed.
    const Finger* Get(std::int64_t id) const {
        for (const Finger& f : input.Fingers())
            if (f.id == id) return &f;
        return nullptr;
    }
    InputDevices input;
};

// The touch at (0.5, 0.25) lands at 0.5 x 1600 = 800 and 0.25 x 900 = 225. A lifted finger stays
// listed with `up` set until the next BeginFrame, so code that polls once a frame can still see
// the release.
TEST_F(Input, FingersMoveThroughTheirFrameStatesInCanvasUnits) {
    input.BeginFrame();
    input.HandleEvent(Touch(SDL_FINGERDOWN, 11, 0.5f, 0.25f));
    ASSERT_NE(Get(11), nullptr);
    EXPECT_TRUE(Get(11)->down);
    EXPECT_FLOAT_EQ(Get(11)->position.x, 800);
    EXPECT_FLOAT_EQ(Get(11)->position.y, 225);

    input.BeginFrame();
    EXPECT_FALSE(Get(11)->down);
    input.HandleEvent(Touch(SDL_FINGERMOTION, 11, 0.75f, 0.5f));
    EXPECT_TRUE(Get(11)->moved);
    EXPECT_FLOAT_EQ(Get(11)->position.x, 1200);

    input.BeginFrame();
    // The release brings a new x, 0.8 after 0.75, yet it must not count as a move.
    input.HandleEvent(Touch(SDL_FINGERUP, 11, 0.8f, 0.5f));
    EXPECT_TRUE(Get(11)->up);
    EXPECT_FALSE(Get(11)->moved);
    input.BeginFrame();
    EXPECT_EQ(Get(11), nullptr);
}

TEST_F(Input, SeveralFingersAtOnceStayApart) {
    input.BeginFrame();
    input.HandleEvent(Touch(SDL_FINGERDOWN, 1, 0.1f, 0.9f));
    input.HandleEvent(Touch(SDL_FINGERDOWN, 2, 0.9f, 0.9f));
    input.BeginFrame();
    input.HandleEvent(Touch(SDL_FINGERMOTION, 2, 0.8f, 0.8f));
    input.HandleEvent(Touch(SDL_FINGERUP, 1, 0.1f, 0.9f));
    ASSERT_EQ(input.Fingers().size(), 2u);
    EXPECT_TRUE(Get(1)->up);
    EXPECT_FALSE(Get(1)->moved);
    EXPECT_TRUE(Get(2)->moved);
    EXPECT_FALSE(Get(2)->up);
    input.BeginFrame();
    ASSERT_EQ(input.Fingers().size(), 1u);
    EXPECT_EQ(input.Fingers()[0].id, 2);
}

// If the release cleared `down` or removed the finger at once, a quick tap would be lost to code
// that looks once a frame.
TEST_F(Input, TapInsideOneFrameKeepsBothFlags) {
    input.BeginFrame();
    input.HandleEvent(Touch(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    input.HandleEvent(Touch(SDL_FINGERUP, 5, 0.5f, 0.5f));
    ASSERT_NE(Get(5), nullptr);
    EXPECT_TRUE(Get(5)->down);
    EXPECT_TRUE(Get(5)->up);
}

TEST_F(Input, MouseIsOneMoreFingerAndTouchEchoesAreIgnored) {
    input.BeginFrame();
    input.HandleEvent(MouseMove(10, 10));  // hover: no finger, but the cursor is wanted
    EXPECT_TRUE(input.Fingers().empty());
    EXPECT_TRUE(input.MouseActive());
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 640, 360));
    ASSERT_NE(Get(kMouseFingerId), nullptr);
    EXPECT_FLOAT_EQ(Get(kMouseFingerId)->position.x, 800);  // window 1280 -> canvas 1600
    EXPECT_FLOAT_EQ(Get(kMouseFingerId)->position.y, 450);
    input.HandleEvent(MouseMove(0, 0));
    EXPECT_TRUE(Get(kMouseFingerId)->moved);
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 0, 0));
    EXPECT_TRUE(Get(kMouseFingerId)->up);

    // The released mouse finger is gone by now, so a finger in the list could only come from the
    // touch echoes below.
    input.BeginFrame();
    input.BeginFrame();
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_TOUCH_MOUSEID));
    input.HandleEvent(MouseMove(120, 100, SDL_TOUCH_MOUSEID));
    EXPECT_TRUE(input.Fingers().empty());
    EXPECT_FALSE(input.MouseActive());  // a touch never brings the cursor back
}

TEST_F(Input, KeysArePressedOnceHeldUntilReleasedAndIgnoreRepeats) {
    input.BeginFrame();
    input.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_W));
    EXPECT_TRUE(input.KeyPressed(SDL_SCANCODE_W));
    EXPECT_TRUE(input.KeyHeld(SDL_SCANCODE_W));
    input.BeginFrame();
    input.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_W, true));
    EXPECT_FALSE(input.KeyPressed(SDL_SCANCODE_W));
    EXPECT_TRUE(input.KeyHeld(SDL_SCANCODE_W));
    input.BeginFrame();
    input.HandleEvent(Key(SDL_KEYUP, SDL_SCANCODE_W));
    EXPECT_TRUE(input.KeyReleased(SDL_SCANCODE_W));
    EXPECT_FALSE(input.KeyHeld(SDL_SCANCODE_W));
    // Out-of-range scancodes read as not held rather than overrunning.
    input.HandleEvent(Key(SDL_KEYDOWN, static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 4)));
    EXPECT_FALSE(input.KeyHeld(static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 4)));
}

TEST_F(Input, GamepadStickHasADeadZoneAndUpIsPositive) {
    input.BeginFrame();
    // 3000 of 32767 is about 0.09 of full travel, and it must read as exactly 0.
    input.HandleEvent(Axis(SDL_CONTROLLER_AXIS_LEFTX, 3000));  // inside the dead zone
    EXPECT_EQ(input.LeftStick().x, 0.0f);
    input.HandleEvent(Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    EXPECT_NEAR(input.LeftStick().x, 1.0f, 1e-4f);
    // X returns to centre first, so the Y readings are taken without any sideways push.
    input.HandleEvent(Axis(SDL_CONTROLLER_AXIS_LEFTX, 0));
    input.HandleEvent(Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768));  // pushed away from the player
    EXPECT_NEAR(input.LeftStick().y, 1.0f, 1e-4f);
    // The raw value is just over half of full travel, yet the reading must stay under 0.5 in size:
    // travel is measured from the edge of the dead zone, while a full push still gives 1. SDL
    // counts Y downwards, hence the negative sign.
    input.HandleEvent(Axis(SDL_CONTROLLER_AXIS_LEFTY, 16384));
    EXPECT_LT(input.LeftStick().y, 0.0f);
    EXPECT_GT(input.LeftStick().y, -0.5f);
}

TEST_F(Input, GamepadButtonsPressAndHold) {
    input.BeginFrame();
    input.HandleEvent(PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A));
    input.HandleEvent(PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER));
    EXPECT_TRUE(input.GamepadPressed(SDL_CONTROLLER_BUTTON_A));
    EXPECT_TRUE(input.GamepadHeld(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER));
    input.BeginFrame();
    EXPECT_FALSE(input.GamepadPressed(SDL_CONTROLLER_BUTTON_A));
    EXPECT_TRUE(input.GamepadHeld(SDL_CONTROLLER_BUTTON_A));
    input.HandleEvent(PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A));
    EXPECT_FALSE(input.GamepadHeld(SDL_CONTROLLER_BUTTON_A));
}

TEST_F(Input, WindowEventsAndFocusLoss) {
    input.BeginFrame();
    input.HandleEvent(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1920, 1080));
    EXPECT_TRUE(input.Resized());
    EXPECT_EQ(input.WindowWidth(), 1920);
    input.BeginFrame();
    EXPECT_FALSE(input.Resized());

    // Key and finger go down in the same frame as the focus loss. Both must be reported as
    // released, not just dropped, so that code waiting for a release gets one.
    input.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
    input.HandleEvent(Touch(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    input.HandleEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // Their up events will never come, so losing focus lets go of everything.
    EXPECT_FALSE(input.KeyHeld(SDL_SCANCODE_SPACE));
    EXPECT_TRUE(input.KeyReleased(SDL_SCANCODE_SPACE));
    EXPECT_TRUE(Get(3)->up);

    EXPECT_FALSE(input.QuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    input.HandleEvent(quit);
    EXPECT_TRUE(input.QuitRequested());
}

}  // namespace
}  // namespace ms::gfx
