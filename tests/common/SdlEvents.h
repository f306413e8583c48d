#pragma once

// SDL events as a player's mouse and keyboard make them, for window tests that drive the program
// through SDL's own event queue.

#include <SDL.h>
#include <gtest/gtest.h>

namespace ms::test {

inline SDL_Event KeyEvent(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

inline SDL_Event MouseMotionEvent(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// A single click's press or release of the left button.
inline SDL_Event LeftButtonEvent(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// Moves the mouse to (x, y), then presses and releases the left button there, running `frames(n)`
// after each step so the program sees every one of them.
template <class RunFrames> void ClickAt(int x, int y, RunFrames&& frames) {
    Push(MouseMotionEvent(x, y));
    frames(1);
    for (const bool down : {true, false}) {
        Push(LeftButtonEvent(x, y, down));
        frames(2);
    }
}

// Presses and releases a key, with two frames after each.
template <class RunFrames> void TapKey(SDL_Scancode code, RunFrames&& frames) {
    for (const bool down : {true, false}) {
        Push(KeyEvent(code, down));
        frames(2);
    }
}

}  // namespace ms::test
