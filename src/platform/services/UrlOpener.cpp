/*
 * Checks a web address and hands it to an external opener program. Open passes every address
 * through IsAllowed first, then either logs it, when no program is set, or spawns the program with
 * it. A detached thread collects the child's exit, so the caller gets its answer as soon as the
 * spawn succeeds or fails.
 */
#include "platform/services/UrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <thread>

#include "platform/core/Log.h"

extern char** environ;

namespace ms {
namespace {

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// The address as it can be shown in one log line.
std::string Shown(std::string_view url) {
    std::string out;
    for (const char c : url) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b >= 0x7f) {
            // An escape takes four characters and the terminator: a newline becomes \x0a.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

bool UrlOpener::IsAllowed(std::string_view url) {
    std::string_view rest;
    if (StartsWithNoCase(url, "https://")) {
        rest = url.substr(8);
    } else if (StartsWithNoCase(url, "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    for (const char c : url) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7f) return false;
    }
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        // A `close` of 1 means empty brackets, "[]".
        if (close == std::string_view::npos || close == 1) return false;
        const std::string_view after = host.substr(close + 1);
        if (!after.empty() && after.front() != ':') return false;
        host = host.substr(1, close - 1);
    } else {
        const auto colon = host.find(':');
        if (colon != std::string_view::npos) {
            // An empty port passes, as in "host:". A second colon is no digit, so an IPv6 address
            // without brackets is refused.
            for (const char c : host.substr(colon + 1)) {
                if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            }
            host = host.substr(0, colon);
        }
    }
    return !host.empty();
}

bool UrlOpener::Open(std::string_view url) const {
    if (!IsAllowed(url)) {
        Log::Write("UrlOpener: refused address '" + Shown(url) + "' (only http:// and https:// addresses with a host)");
        return false;
    }
    const std::string address(url);
    // Counts as success, though no process is started.
    if (program_.empty()) {
        Log::Write("UrlOpener: not opening '" + address + "' (no opener in this run)");
        return true;
    }
    char* argv[] = {const_cast<char*>(program_.c_str()), const_cast<char*>(address.c_str()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener must not read the game's input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group: a terminal's Ctrl+C for the game does not reach the browser.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a new group numbered by its own pid.
    posix_spawnattr_setpgroup(&attr, 0);

    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program_.c_str(), &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (rc != 0) {
        Log::Write("UrlOpener: cannot start '" + program_ + "' for '" + address + "': " +
                   std::error_code(rc, std::generic_category()).message());
        return false;
    }
    Log::Write("UrlOpener: opening '" + address + "'");
    // Reap it whenever it ends; the game goes on at once.
    std::thread([pid] {
        // The exit status is dropped: an opener that starts and then fails still counts as opened.
        // Without the wait the ended child would stay a zombie while the game runs.
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace ms
