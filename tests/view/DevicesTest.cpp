/*
 * Feeds hand-built SDL events to gfx::InputDevices and checks the DeviceState that
 * DeviceMapper::Read derives from them. No window, keyboard or pad is needed: a test fills in the
 * event fields that matter and leaves the rest zero. InputDevices remembers state between events,
 * so a key stays held until its up event and the order of events matters. Keys run through a table
 * of cases, while the pad and the key names have tests of their own.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "CaseName.h"
#include "platform/view/DeviceMapper.h"

namespace ms {
namespace {

// Only the scancode, the physical key, is set and keysym.sym stays zero, so the mapping has to
// work from scancodes whatever the keyboard layout.
SDL_Event Key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    return e;
}

// The held keys are pressed in list order and none is released before the read; the other fields
// are the expected state.
struct KeyCase {
    const char* name;
    std::vector<SDL_Scancode> held;
    float horizontal, vertical;
    bool bullets, missile;
};

class DeviceMapping : public testing::TestWithParam<KeyCase> {};

TEST_P(DeviceMapping, KeysGiveAxesAndFireButtons) {
    gfx::InputDevices devices;
    for (SDL_Scancode k : GetParam().held) devices.HandleEvent(Key(k, true));
    const DeviceState s = DeviceMapper::Read(devices);
    // Compared exactly, since keys alone must give whole steps of -1, 0 or 1.
    EXPECT_EQ(s.horizontal, GetParam().horizontal);
    EXPECT_EQ(s.vertical, GetParam().vertical);
    EXPECT_EQ(s.fireBullets, GetParam().bullets);
    EXPECT_EQ(s.fireMissile, GetParam().missile);
}

// After the held keys come horizontal, vertical, bullets and missile. In OppositesCancel, D and
// the right arrow count as one push to the right: -1 + 1 = 0, where adding each key would give 1.
INSTANTIATE_TEST_SUITE_P(Keys, DeviceMapping, testing::Values(
    KeyCase{"NoKeys", {}, 0, 0, false, false},
    KeyCase{"W", {SDL_SCANCODE_W}, 0, 1, false, false},
    KeyCase{"S", {SDL_SCANCODE_S}, 0, -1, false, false},
    KeyCase{"A", {SDL_SCANCODE_A}, -1, 0, false, false},
    KeyCase{"D", {SDL_SCANCODE_D}, 1, 0, false, false},
    KeyCase{"UpAndLeftArrows", {SDL_SCANCODE_UP, SDL_SCANCODE_LEFT}, -1, 1, false, false},
    KeyCase{"DownAndRightArrows", {SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT}, 1, -1, false, false},
    KeyCase{"OppositesCancel", {SDL_SCANCODE_A, SDL_SCANCODE_D, SDL_SCANCODE_RIGHT}, 0, 0, false, false},
    KeyCase{"Space", {SDL_SCANCODE_SPACE}, 0, 0, true, false},
    KeyCase{"LeftCtrl", {SDL_SCANCODE_LCTRL}, 0, 0, false, true},
    KeyCase{"FSpaceAndW", {SDL_SCANCODE_F, SDL_SCANCODE_SPACE, SDL_SCANCODE_W}, 0, 1, true, true}),
    test::CaseName());

TEST(DeviceMapper, PadStickAndFaceButtonsAddToKeys) {
    gfx::InputDevices devices;
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // The largest value an SDL axis can report, so the stick alone already gives 1.
    axis.caxis.value = 32767;
    devices.HandleEvent(axis);
    SDL_Event a{};
    a.type = SDL_CONTROLLERBUTTONDOWN;
    a.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    devices.HandleEvent(a);
    devices.HandleEvent(Key(SDL_SCANCODE_D, true));
    DeviceState s = DeviceMapper::Read(devices);
    EXPECT_EQ(s.horizontal, 1.0f);  // stick and key together stay within range
    EXPECT_TRUE(s.fireBullets);
    EXPECT_FALSE(s.fireMissile);

    // The stick is not moved back, so horizontal must stay 1 from the pad alone once the key is
    // up.
    devices.HandleEvent(Key(SDL_SCANCODE_D, false));
    // The event is reused with its button still set, so this releases the same button.
    a.type = SDL_CONTROLLERBUTTONUP;
    devices.HandleEvent(a);
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    devices.HandleEvent(b);
    s = DeviceMapper::Read(devices);
    EXPECT_FLOAT_EQ(s.horizontal, 1.0f);
    EXPECT_FALSE(s.fireBullets);
    EXPECT_TRUE(s.fireMissile);
}

// The triggers are the truck's pedals: right accelerates, left brakes; a trigger resting a little
// pressed reads 0, and a lost pad lets both go.
TEST(DeviceMapper, TriggersArePedals) {
    gfx::InputDevices devices;
    // SDL reports triggers as controller axes, running from 0 at rest to 32767 fully pressed.
    const auto trigger = [&](SDL_GameControllerAxis which, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = static_cast<Uint8>(which);
        e.caxis.value = value;
        devices.HandleEvent(e);
    };
    trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    // About 5 percent of the travel (1500 / 32767), which must read as exactly 0.
    trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1500);
    DeviceState s = DeviceMapper::Read(devices);
    EXPECT_FLOAT_EQ(s.accelerate, 1.0f);
    EXPECT_EQ(s.brake, 0.0f);
    EXPECT_EQ(s.vertical, 0.0f) << "triggers are not the stick";

    trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384);
    s = DeviceMapper::Read(devices);
    EXPECT_EQ(s.accelerate, 0.0f);
    // 16384 is half the travel; the wide bounds leave room for the ignored part near rest to shift
    // the result.
    EXPECT_GT(s.brake, 0.4f);
    EXPECT_LT(s.brake, 0.6f);

    // The event sent is the window losing focus. The left trigger is still half pressed, with no
    // axis event to release it, so brake reaches 0 only if this event clears the state.
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    devices.HandleEvent(lost);
    EXPECT_EQ(DeviceMapper::Read(devices).brake, 0.0f);
}

TEST(DeviceMapper, KeyNamesFromSceneData) {
    EXPECT_EQ(DeviceMapper::KeyFromName("E"), SDL_SCANCODE_E);
    // Letter case does not matter.
    EXPECT_EQ(DeviceMapper::KeyFromName("e"), SDL_SCANCODE_E);
    EXPECT_EQ(DeviceMapper::KeyFromName("Escape"), SDL_SCANCODE_ESCAPE);
    // SDL's own name for the key is "Escape", so the short form needs support beyond SDL's name
    // lookup.
    EXPECT_EQ(DeviceMapper::KeyFromName("Esc"), SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(DeviceMapper::KeyFromName("Space"), SDL_SCANCODE_SPACE);
    EXPECT_EQ(DeviceMapper::KeyFromName("Left Ctrl"), SDL_SCANCODE_LCTRL);
    // A name that matches no key gives SDL_SCANCODE_UNKNOWN, a value callers can test for.
    EXPECT_EQ(DeviceMapper::KeyFromName(""), SDL_SCANCODE_UNKNOWN);
    EXPECT_EQ(DeviceMapper::KeyFromName("NoSuchKey"), SDL_SCANCODE_UNKNOWN);
}

}  // namespace
}  // namespace ms
