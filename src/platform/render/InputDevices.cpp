/*
 * Folds SDL events into state that game code can query during a frame. NewFrame() first clears the
 * one-frame flags, then passes each queued event the filter does not take to HandleEvent(), which
 * updates fingers, keys and pad values. Held state lasts across frames until a release, a loss of
 * focus or the last pad's removal clears it. Stick and trigger values are stored raw, and dead
 * zones are applied when they are read.
 */
#include "platform/render/InputDevices.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace ms::gfx {

InputDevices::~InputDevices() {
    // Pads close before the subsystem that owns them shuts down, and that shutdown only balances a
    // successful OpenGamepads().
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
    if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void InputDevices::SetViewport(int windowWidth, int windowHeight, float canvasWidth, float canvasHeight) {
    // Sizes are kept at 1 or more because FromWindow() divides by the window size.
    windowWidth_ = std::max(windowWidth, 1);
    windowHeight_ = std::max(windowHeight, 1);
    canvasWidth_ = canvasWidth > 0 ? canvasWidth : 1;
    canvasHeight_ = canvasHeight > 0 ? canvasHeight : 1;
}

bool InputDevices::OpenGamepads() {
    if (padsStarted_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Write(std::string("gamepads unavailable: ") + SDL_GetError());
        return false;
    }
    padsStarted_ = true;
    // SDL may also announce these same pads with added events; HandleEvent() drops the duplicates
    // by comparing handles.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i))
            if (SDL_GameController* pad = SDL_GameControllerOpen(i)) pads_.push_back(pad);
    return true;
}

void InputDevices::NewFrame() {
    BeginFrame();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (!filter_ || !filter_(e)) HandleEvent(e);
}

// Must run before the frame's events, or it would wipe the flags they set. Lifted fingers go here
// rather than in FingerUp(), so callers get to see `up` and the last position for the rest of the
// frame.
void InputDevices::BeginFrame() {
    std::erase_if(fingers_, [](const Finger& f) { return f.up; });
    for (Finger& f : fingers_) f.down = f.moved = false;
    pressed_.fill(false);
    released_.fill(false);
    padPressed_.fill(false);
    resized_ = false;
    mouseActive_ = false;
}

// Works on the stick's length, not on each axis, so direction is kept. With a dead zone of 0.2, a
// raw (0.6, 0) gives (0.6 - 0.2) / 0.8 = 0.5, while a corner reading of (1, 1) is held to length
// 1, about (0.71, 0.71). The tiny length check avoids dividing by zero when the dead zone is 0.
Vec2 InputDevices::ApplyDeadZone(Vec2 raw) const {
    const float len = std::sqrt(raw.x * raw.x + raw.y * raw.y);
    if (len <= deadZone_ || len < 1e-6f) return {};
    // Rescale so output starts at 0 just past the dead zone and reaches 1 at full tilt.
    const float out = std::min((len - deadZone_) / (1.0f - deadZone_), 1.0f);
    return {raw.x / len * out, raw.y / len * out};
}

float InputDevices::TriggerDeadZone(float raw) const {
    // Triggers rest near 0, so half the stick's dead zone is enough.
    const float dead = 0.5f * deadZone_;
    if (raw <= dead) return 0.0f;
    // With the default 0.2 the trigger's dead zone is 0.1, so a raw 0.55 reads as 0.45 / 0.9 =
    // 0.5.
    return std::min((raw - dead) / (1.0f - dead), 1.0f);
}

// The pointer is good only until fingers_ next grows or shrinks.
Finger* InputDevices::Find(std::int64_t id) {
    for (Finger& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

// An id that is already listed is reused, even if it was lifted earlier in this frame, so an id
// never has two entries.
void InputDevices::FingerDown(std::int64_t id, Vec2 p) {
    Finger* f = Find(id);
    if (!f) {
        fingers_.push_back({id, p});
        f = &fingers_.back();
    }
    f->position = p;
    f->down = true;
    f->up = false;
}

void InputDevices::FingerMove(std::int64_t id, Vec2 p) {
    // Unknown ids are ignored, which is why moving the mouse with no button down creates no
    // finger.
    if (Finger* f = Find(id); f && !f->up) {
        f->position = p;
        f->moved = true;
    }
}

void InputDevices::FingerUp(std::int64_t id, Vec2 p) {
    if (Finger* f = Find(id)) {
        f->position = p;
        f->up = true;
    }
}

// Window coordinates to canvas units: x = 640 in a 1280-wide window with a 1920-wide canvas gives
// 960.
Vec2 InputDevices::FromWindow(float x, float y) const {
    return {x / windowWidth_ * canvasWidth_, y / windowHeight_ * canvasHeight_};
}

// Reports held keys as released and fingers as lifted, so code waiting for the end of a press
// still sees one. Pad buttons and axes simply return to rest.
void InputDevices::ReleaseAll() {
    for (Finger& f : fingers_) f.up = true;
    for (std::size_t k = 0; k < held_.size(); ++k)
        if (held_[k]) {
            held_[k] = false;
            released_[k] = true;
        }
    padHeld_.fill(false);
    leftRaw_ = {};
    leftTrigger_ = rightTrigger_ = 0.0f;
}

void InputDevices::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_WINDOWEVENT:
            // Only the window size follows the event; the canvas size stays as it was until
            // SetViewport() is called.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                resized_ = true;
                windowWidth_ = std::max(e.window.data1, 1);
                windowHeight_ = std::max(e.window.data2, 1);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                ReleaseAll();  // keys and touches held while focus leaves never get their up event
            } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                quit_ = true;
            }
            break;
        case SDL_KEYDOWN: {
            const SDL_Scancode k = e.key.keysym.scancode;
            // Auto-repeat is skipped, so a key counts as pressed only on the frame it goes down.
            // Valid() also keeps the scancode within the arrays.
            if (Valid(k) && !e.key.repeat) {
                if (!held_[k]) pressed_[k] = true;
                held_[k] = true;
            }
            break;
        }
        case SDL_KEYUP: {
            const SDL_Scancode k = e.key.keysym.scancode;
            if (Valid(k)) {
                held_[k] = false;
                released_[k] = true;
            }
            break;
        }
        // Touch positions are normalised to the window, which the canvas covers exactly.
        case SDL_FINGERDOWN:
            FingerDown(e.tfinger.fingerId, {e.tfinger.x * canvasWidth_, e.tfinger.y * canvasHeight_});
            break;
        case SDL_FINGERMOTION:
            FingerMove(e.tfinger.fingerId, {e.tfinger.x * canvasWidth_, e.tfinger.y * canvasHeight_});
            break;
        case SDL_FINGERUP:
            FingerUp(e.tfinger.fingerId, {e.tfinger.x * canvasWidth_, e.tfinger.y * canvasHeight_});
            break;
        // SDL echoes touches as mouse events; those are already fingers.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID) mouseActive_ = true;
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                FingerDown(kMouseFingerId, FromWindow(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                mouseActive_ = true;
                FingerMove(kMouseFingerId, FromWindow(e.motion.x, e.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                FingerUp(kMouseFingerId, FromWindow(e.button.x, e.button.y));
            break;
        case SDL_CONTROLLERAXISMOTION: {
            // SDL axes run from -32768 to 32767, so full negative tilt would come out just below
            // -1 without the clamp.
            const float v = std::max(e.caxis.value / 32767.0f, -1.0f);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) leftRaw_.x = v;
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) leftRaw_.y = -v;  // SDL's Y is down
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) leftTrigger_ = std::max(v, 0.0f);
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) rightTrigger_ = std::max(v, 0.0f);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const auto b = static_cast<SDL_GameControllerButton>(e.cbutton.button);
            if (!ValidPad(b)) break;
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            // Needs the old held value, so it comes before the update on the next line.
            if (down && !padHeld_[b]) padPressed_[b] = true;
            padHeld_[b] = down;
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (padsStarted_)
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                    if (std::find(pads_.begin(), pads_.end(), pad) == pads_.end()) pads_.push_back(pad);
                    else SDL_GameControllerClose(pad);  // opened twice: drop the extra reference
                }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (auto it = pads_.begin(); it != pads_.end(); ++it) {
                SDL_Joystick* joy = SDL_GameControllerGetJoystick(*it);
                // Removal events carry an instance id, unlike added events, whose `which` is a
                // device index.
                if (joy && SDL_JoystickInstanceID(joy) == e.cdevice.which) {
                    SDL_GameControllerClose(*it);
                    pads_.erase(it);
                    // erase() invalidates the iterator, so the loop has to stop here.
                    break;
                }
            }
            // All pads share this state, so it is cleared only when none is left.
            if (pads_.empty()) {
                padHeld_.fill(false);
                leftRaw_ = {};
                leftTrigger_ = rightTrigger_ = 0.0f;
            }
            break;
        default: break;
    }
}

}  // namespace ms::gfx
