#pragma once

#include <SDL.h>

#include <array>
#include <functional>
#include <vector>

#include "platform/render/Finger.h"
#include "platform/render/Rect.h"

namespace ms::gfx {

// Pumps SDL events into plain per-frame state: fingers (touch, with the mouse as one more finger),
// keys, one gamepad (all connected pads feed the same state) and window events. Call NewFrame()
// once per frame; tests can feed made-up events through HandleEvent().
class InputDevices {
public:
    InputDevices() = default;
    ~InputDevices();
    InputDevices(const InputDevices&) = delete;
    InputDevices& operator=(const InputDevices&) = delete;

    // Window size in SDL window coordinates and canvas size in canvas units, for mapping pointer
    // positions into canvas coordinates.
    void SetViewport(int windowWidth, int windowHeight, float canvasWidth, float canvasHeight);
    // Starts SDL's game controller support and opens pads already plugged in; later ones open as
    // they arrive. Returns false (and logs why) when SDL cannot.
    bool OpenGamepads();

    // BeginFrame() then every pending SDL event.
    void NewFrame();
    // Sees every polled event first; an event it returns true for goes no further (a developer
    // overlay that has the pointer or keyboard takes it).
    using EventFilter = std::function<bool(const SDL_Event&)>;
    void SetEventFilter(EventFilter filter) { filter_ = std::move(filter); }
    // Forgets this-frame flags and fingers lifted last frame.
    void BeginFrame();
    void HandleEvent(const SDL_Event& e);

    const std::vector<Finger>& Fingers() const { return fingers_; }
    // This frame the mouse (not a touch echoed as one) moved or was pressed.
    bool MouseActive() const { return mouseActive_; }

    bool KeyHeld(SDL_Scancode key) const { return Valid(key) && held_[key]; }
    bool KeyPressed(SDL_Scancode key) const { return Valid(key) && pressed_[key]; }
    bool KeyReleased(SDL_Scancode key) const { return Valid(key) && released_[key]; }

    // Left stick in -1..1 after a radial dead zone; Y is positive upward.
    Vec2 LeftStick() const { return ApplyDeadZone(leftRaw_); }
    // Triggers in 0..1, below the dead zone read as 0 (worn pads rest a little pressed).
    float LeftTrigger() const { return TriggerDeadZone(leftTrigger_); }
    float RightTrigger() const { return TriggerDeadZone(rightTrigger_); }
    bool GamepadHeld(SDL_GameControllerButton b) const { return ValidPad(b) && padHeld_[b]; }
    bool GamepadPressed(SDL_GameControllerButton b) const { return ValidPad(b) && padPressed_[b]; }
    bool GamepadConnected() const { return !pads_.empty(); }
    void SetDeadZone(float d) { deadZone_ = d; }

    bool QuitRequested() const { return quit_; }
    // True in a frame where the window changed size; the new size is in window coordinates.
    bool Resized() const { return resized_; }
    int WindowWidth() const { return windowWidth_; }
    int WindowHeight() const { return windowHeight_; }

private:
    static bool Valid(SDL_Scancode k) { return k > SDL_SCANCODE_UNKNOWN && k < SDL_NUM_SCANCODES; }
    static bool ValidPad(SDL_GameControllerButton b) {
        return b > SDL_CONTROLLER_BUTTON_INVALID && b < SDL_CONTROLLER_BUTTON_MAX;
    }
    Vec2 ApplyDeadZone(Vec2 raw) const;
    float TriggerDeadZone(float raw) const;
    Finger* Find(std::int64_t id);
    void FingerDown(std::int64_t id, Vec2 p);
    void FingerMove(std::int64_t id, Vec2 p);
    void FingerUp(std::int64_t id, Vec2 p);
    Vec2 FromWindow(float x, float y) const;
    void ReleaseAll();

    EventFilter filter_;
    std::vector<Finger> fingers_;
    std::array<bool, SDL_NUM_SCANCODES> held_{};
    std::array<bool, SDL_NUM_SCANCODES> pressed_{};
    std::array<bool, SDL_NUM_SCANCODES> released_{};
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> padHeld_{};
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> padPressed_{};
    Vec2 leftRaw_;
    float leftTrigger_ = 0.0f;
    float rightTrigger_ = 0.0f;
    float deadZone_ = 0.2f;
    std::vector<SDL_GameController*> pads_;
    bool padsStarted_ = false;
    bool quit_ = false;
    bool resized_ = false;
    bool mouseActive_ = false;
    int windowWidth_ = 1280;
    int windowHeight_ = 720;
    float canvasWidth_ = 1280;
    float canvasHeight_ = 720;
};

}  // namespace ms::gfx
