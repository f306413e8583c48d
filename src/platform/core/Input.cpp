/*
 * Keeps axis values and button states by name in one function-local static, which the setters
 * write and the getters read. While recording is on, a changed value goes to the InputTape before
 * it is stored. Press and release edges build up in SetButton until BeginFrame clears them, so
 * BeginFrame has to run before the new frame's input is written, or those edges would be lost.
 */
#include "platform/core/Input.h"

#include <algorithm>
#include <map>

#include "platform/core/InputTape.h"

namespace ms {
namespace {

struct ButtonState {
    bool held = false;
    bool down = false;
    bool up = false;
};

struct InputState {
    // std::less<> lets a string_view be looked up without building a std::string. A name that was
    // never set reads as 0 or as not pressed.
    std::map<std::string, float, std::less<>> axes;
    std::map<std::string, ButtonState, std::less<>> buttons;
};

InputState& State() {
    static InputState s;
    return s;
}

}  // namespace

float Input::GetAxis(std::string_view name) {
    auto& axes = State().axes;
    auto it = axes.find(name);
    return it == axes.end() ? 0.0f : it->second;
}

bool Input::GetButton(std::string_view name) {
    auto& b = State().buttons;
    auto it = b.find(name);
    return it != b.end() && it->second.held;
}

bool Input::GetButtonDown(std::string_view name) {
    auto& b = State().buttons;
    auto it = b.find(name);
    return it != b.end() && it->second.down;
}

bool Input::GetButtonUp(std::string_view name) {
    auto& b = State().buttons;
    auto it = b.find(name);
    return it != b.end() && it->second.up;
}

void Input::SetAxis(std::string_view name, float value) {
    auto& axes = State().axes;
    auto it = axes.find(name);
    const float v = std::clamp(value, -1.0f, 1.0f);
    // Only changes are recorded: a stick held still costs nothing on the tape.
    if (InputTape::Recording() && (it == axes.end() ? v != 0.0f : it->second != v))
        InputTape::Record({InputEvent::Kind::Axis, std::string(name), v});
    if (it == axes.end()) {
        axes.emplace(std::string(name), v);
    } else {
        it->second = v;
    }
}

void Input::SetButton(std::string_view name, bool held) {
    auto& buttons = State().buttons;
    auto it = buttons.find(name);
    if (it == buttons.end()) it = buttons.emplace(std::string(name), ButtonState{}).first;
    ButtonState& b = it->second;
    if (held != b.held && InputTape::Recording())
        InputTape::Record({InputEvent::Kind::Button, std::string(name), held ? 1.0f : 0.0f});
    // Edges are raised on a change and not lowered here, so a press and a release within one frame
    // leave down and up both true while held is false.
    if (held && !b.held) b.down = true;
    if (!held && b.held) b.up = true;
    b.held = held;
}

void Input::BeginFrame() {
    for (auto& [name, b] : State().buttons) b.down = b.up = false;
}

void Input::Reset() {
    State().axes.clear();
    State().buttons.clear();
}

}  // namespace ms
