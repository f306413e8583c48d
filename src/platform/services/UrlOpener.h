#pragma once

#include <string>
#include <string_view>

namespace ms {

// Opens web addresses in the player's browser through the desktop's opener program. Only plain
// http(s) addresses pass; the address is one argument of the program, started without a shell, and
// the game never waits for it.
class UrlOpener {
public:
    static constexpr const char* kDefaultProgram = "xdg-open";

    UrlOpener() = default;
    explicit UrlOpener(std::string program) : program_(std::move(program)) {}

    // A program name (looked up in PATH) or a path. Empty opens nothing: allowed addresses are only
    // logged, as in headless runs, where no one is there to read a browser.
    void SetProgram(std::string program) { program_ = std::move(program); }
    const std::string& Program() const { return program_; }

    // True when the opener was started. Refused addresses and a missing opener are logged.
    bool Open(std::string_view url) const;

    // http:// or https:// with a host, printable ASCII only (no spaces or control characters).
    static bool IsAllowed(std::string_view url);

private:
    std::string program_ = kDefaultProgram;
};

}  // namespace ms
