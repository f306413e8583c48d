#pragma once

#include <SDL.h>

#include <memory>
#include <string>

namespace ms::gfx {

struct WindowOptions {
    std::string title = "mechshift";
    int width = 1280;  // window coordinates; the drawable may be larger on high-DPI screens
    int height = 720;
    bool resizable = true;
    bool vsync = true;
    bool fullscreen = false;
    bool allowScreenSleep = false;
};

// The SDL2 window with its OpenGL 3.3 core context, current on the creating thread.
class Window {
public:
    // Whether a window can be opened at all, checked without creating one and without waiting on
    // an unreachable display. The answer is worked out once per process.
    static bool DisplayAvailable();
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void Present();
    // Makes this window's context the current one again (after another window took it).
    void MakeCurrent();

    int Width() const;
    int Height() const;
    int DrawableWidth() const;
    int DrawableHeight() const;

    // Returns false if the driver refuses the change.
    bool SetVsync(bool on);
    bool Vsync() const { return vsync_; }
    bool SetFullscreen(bool on);
    bool ToggleFullscreen() { return SetFullscreen(!fullscreen_); }
    bool Fullscreen() const { return fullscreen_; }

    static void SetScreenSleep(bool allow);
    static void SetCursorVisible(bool visible);
    // Hides the cursor and reports relative motion only, for mouse-look.
    static bool SetRelativeMouse(bool on);
    // Keeps the pointer inside the window (it still moves freely there).
    void ConfineMouse(bool on);

    SDL_Window* Handle() const { return window_; }
    // The GL renderer string, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    std::string GlRendererName() const;

private:
    Window(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}

    SDL_Window* window_;
    SDL_GLContext context_;
    bool vsync_ = false;
    bool fullscreen_ = false;
};

}  // namespace ms::gfx
