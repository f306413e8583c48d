/*
 * Merges keyboard and gamepad into one state per call, and turns key names into scancodes. Read
 * keeps nothing between calls and reports what is held, so telling a fresh press from a held one
 * takes a comparison of successive states.
 */
#include "platform/view/DeviceMapper.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace ms {
namespace {
// Two keys on the same side count once, so the result is -1, 0 or 1.
float KeyAxis(const gfx::InputDevices& d, SDL_Scancode negA, SDL_Scancode negB, SDL_Scancode posA, SDL_Scancode posB) {
    const bool neg = d.KeyHeld(negA) || d.KeyHeld(negB);
    const bool pos = d.KeyHeld(posA) || d.KeyHeld(posB);
    return (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
}
}  // namespace

DeviceState DeviceMapper::Read(const gfx::InputDevices& d) {
    DeviceState s;
    const gfx::Vec2 stick = d.LeftStick();
    // Keys and stick add up before clamping: D with the stick at 0.5 gives 1, and A with the stick
    // at 1 gives 0.
    s.horizontal = std::clamp(KeyAxis(d, SDL_SCANCODE_A, SDL_SCANCODE_LEFT, SDL_SCANCODE_D, SDL_SCANCODE_RIGHT) + stick.x,
                              -1.0f, 1.0f);
    s.vertical = std::clamp(KeyAxis(d, SDL_SCANCODE_S, SDL_SCANCODE_DOWN, SDL_SCANCODE_W, SDL_SCANCODE_UP) + stick.y,
                            -1.0f, 1.0f);
    s.accelerate = d.RightTrigger();
    s.brake = d.LeftTrigger();
    // Space sets both this and rise, so the two are true together while it is held.
    s.fireBullets = d.KeyHeld(SDL_SCANCODE_SPACE) || d.GamepadHeld(SDL_CONTROLLER_BUTTON_A);
    s.fireMissile = d.KeyHeld(SDL_SCANCODE_LCTRL) || d.KeyHeld(SDL_SCANCODE_F) ||
                    d.GamepadHeld(SDL_CONTROLLER_BUTTON_B);
    // F already fires the missile, so descent has keys of its own.
    s.rise = d.KeyHeld(SDL_SCANCODE_SPACE) || d.KeyHeld(SDL_SCANCODE_R) || d.GamepadHeld(SDL_CONTROLLER_BUTTON_DPAD_UP);
    s.fall = d.KeyHeld(SDL_SCANCODE_LSHIFT) || d.KeyHeld(SDL_SCANCODE_RSHIFT) || d.KeyHeld(SDL_SCANCODE_C) ||
             d.GamepadHeld(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    return s;
}

SDL_Scancode DeviceMapper::KeyFromName(std::string_view name) {
    std::string lower(name);
    // The cast matters because std::tolower is undefined for negative char values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.empty()) return SDL_SCANCODE_UNKNOWN;
    // These short forms are handled here because SDL's own names are "Escape", "Left Ctrl" and
    // "Return".
    if (lower == "esc") return SDL_SCANCODE_ESCAPE;
    if (lower == "ctrl") return SDL_SCANCODE_LCTRL;
    if (lower == "enter") return SDL_SCANCODE_RETURN;
    // SDL's names are matched without regard to case.
    return SDL_GetScancodeFromName(std::string(name).c_str());
}

}  // namespace ms
