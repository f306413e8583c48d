#pragma once

namespace ms {

enum class CursorLock { None, Locked, Confined };

// What the game asked of the screen and pointer; the window layer applies it.
struct ScreenSettings {
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSleep = -2;

    // Seconds of idle before the screen may sleep, or kNeverSleep / kSystemSleep.
    int sleepTimeout = kSystemSleep;
    bool cursorVisible = true;
    CursorLock cursorLock = CursorLock::None;
};

}  // namespace ms
