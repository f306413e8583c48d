#pragma once

#include <SDL.h>

#include <string_view>

#include "platform/render/InputDevices.h"

namespace ms {

// What keyboard and gamepad say this frame, in the input layer's terms.
struct DeviceState {
    float horizontal = 0.0f;  // -1..1
    float vertical = 0.0f;
    float accelerate = 0.0f;  // 0..1, the pad's right trigger
    float brake = 0.0f;       // 0..1, the left trigger
    bool fireBullets = false;
    bool fireMissile = false;
    bool rise = false;  // the flight controls' climb and descent
    bool fall = false;
};

// Fixed desktop and gamepad controls: WASD and the arrows steer ("Horizontal", "Vertical"), Space
// fires bullets, Left Ctrl or F fires a missile; the pad's left stick steers, A fires bullets and B
// a missile; the right and left triggers are the accelerator and brake ("Accelerate", "Brake" axes).
// In flight Space or R climbs and Shift or C descends ("Rise", "Fall"), on the pad the d-pad's up and
// down. Opposite keys held together cancel out.
class DeviceMapper {
public:
    static DeviceState Read(const gfx::InputDevices& devices);

    // The scancode for a key name as scene data writes it ("E", "Escape", "Esc", "Space",
    // "Left Ctrl"), case-insensitive; SDL_SCANCODE_UNKNOWN for a name it does not know.
    static SDL_Scancode KeyFromName(std::string_view name);

    // The pad buttons that work the HUD's buttons, in order: the first one works the first
    // responding button on screen, and so on.
    static constexpr SDL_GameControllerButton kPanelPadButtons[] = {
        SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
        SDL_CONTROLLER_BUTTON_RIGHTSHOULDER};
};

}  // namespace ms
