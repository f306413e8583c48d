/*
 * Opens an SDL2 window with an OpenGL 3.3 core context and passes later window, pointer and swap
 * requests on to SDL. DisplayAvailable() probes the environment in steps, from cheap variable
 * checks to a trial start of SDL video, and keeps the answer. Create() starts video, window and
 * context in that order, and the destructor undoes them in reverse. Each Window holds one SDL
 * video start of its own, which SDL counts, so the trial start and several windows do not switch
 * video off under each other.
 */
#include "platform/render/Window.h"

#include <epoxy/gl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/core/Log.h"

namespace ms::gfx {

namespace {

// A variable that is set but empty counts as unset.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// An X display on another host is reached over TCP, and a connect to a dead host can stall for
// minutes; try it here with a short timeout first. Local displays use sockets that fail at once.
bool RemoteDisplayReachable(std::string_view display) {
    // The last colon splits host from display: "pc:1.0" gives host "pc" and, since atoi stops at
    // the dot, number 1 and so TCP port 6001. A name with no colon is refused.
    const auto colon = display.rfind(':');
    if (colon == std::string_view::npos) return false;
    const std::string host(display.substr(0, colon));
    // No host, "unix" or a path containing a slash means a local socket, which needs no probe.
    if (host.empty() || host == "unix" || host.find('/') != std::string::npos) return true;
    const int number = std::atoi(std::string(display.substr(colon + 1)).c_str());
    const std::string port = std::to_string(6000 + number);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found) return false;
    bool reachable = false;
    for (addrinfo* a = found; a && !reachable; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0) continue;
        // Non-blocking, so that connect() returns at once with EINPROGRESS and the wait moves to
        // poll(), at most 1.5 seconds for each address tried.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            reachable = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int soError = 0;
            socklen_t len = sizeof soError;
            // poll() also reports a refused connection as ready, so only a zero SO_ERROR proves
            // that the connect succeeded.
            reachable = poll(&p, 1, 1500) == 1 &&
                        getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError == 0;
        }
        close(fd);
    }
    freeaddrinfo(found);
    return reachable;
}

bool CheckDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::string_view(driver) == "dummy") return false;
    const bool x11 = EnvSet("DISPLAY");
    if (!x11 && !EnvSet("WAYLAND_DISPLAY")) return false;
    // With a Wayland display set as well, the X host is not probed, so an unreachable one does not
    // rule out a window.
    if (x11 && !EnvSet("WAYLAND_DISPLAY") && !RemoteDisplayReachable(std::getenv("DISPLAY"))) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Write(std::string("no display: ") + SDL_GetError());
        return false;
    }
    // Video can start with no screen attached, so the displays are counted as well.
    const bool ok = SDL_GetNumVideoDisplays() > 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

}  // namespace

bool Window::DisplayAvailable() {
    static const bool available = CheckDisplay();
    return available;
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string& error) {
    if (options.width <= 0 || options.height <= 0) {
        error = "window size must be positive, got " + std::to_string(options.width) + "x" +
                std::to_string(options.height);
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // SDL reads these attributes when it makes the window and context, so they must be set before
    // SDL_CreateWindow().
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!window) {
        error = std::string("cannot open window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The new context is also current on this thread, which SetVsync() and GlRendererName() below
    // rely on. A failure here must release the window and the video start already made.
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window(window, context));
    w->fullscreen_ = options.fullscreen;
    // A refusal is logged only when vsync was asked for; the window is still returned, and Vsync()
    // then reads false.
    if (!w->SetVsync(options.vsync) && options.vsync) Log::Write("vsync unavailable on this display");
    SetScreenSleep(options.allowScreenSleep);
    Log::Write("window " + std::to_string(w->DrawableWidth()) + "x" + std::to_string(w->DrawableHeight()) +
               " on " + w->GlRendererName());
    return w;
}

Window::~Window() {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::MakeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

void Window::Present() { SDL_GL_SwapWindow(window_); }

int Window::Width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
}

int Window::Height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h;
}

int Window::DrawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::DrawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

bool Window::SetVsync(bool on) {
    // Adaptive sync first where it exists, plain sync otherwise.
    bool ok = on ? (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0)
                 : SDL_GL_SetSwapInterval(0) == 0;
    // After a refusal vsync_ keeps the last setting that took effect.
    if (ok) vsync_ = on;
    return ok;
}

bool Window::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Write(std::string("fullscreen change refused: ") + SDL_GetError());
        return false;
    }
    // Set only once SDL has agreed, since ToggleFullscreen() derives its next request from it.
    fullscreen_ = on;
    return true;
}

void Window::SetScreenSleep(bool allow) {
    if (allow) SDL_EnableScreenSaver();
    else SDL_DisableScreenSaver();
}

void Window::SetCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

bool Window::SetRelativeMouse(bool on) { return SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0; }

void Window::ConfineMouse(bool on) { SDL_SetWindowGrab(window_, on ? SDL_TRUE : SDL_FALSE); }

std::string Window::GlRendererName() const {
    // glGetString() gives null when no context is current, and a std::string must not be built
    // from null.
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "unknown renderer";
}

}  // namespace ms::gfx
