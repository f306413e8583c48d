/*
 * Logs each progression event, counts its name in memory and appends it to a file as a JSON line.
 * The methods that touch shared state take mutex_, while Append and CloseFile take no lock
 * themselves: their callers hold it, and locking a std::mutex twice on one thread is not allowed.
 * Configure opens the file; without one, events are still logged and counted.
 */
#include "platform/services/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/services/PrivateDir.h"
#include "platform/services/UtcTime.h"

namespace ms {
namespace {

// A soak run sends events for hours; the counters keep a bounded tail like the log capture does.
constexpr std::size_t kNamesKept = 200000;

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

// Event names come from game data; keep each log line one line.
std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, and UTF-8
    // letters would turn into question marks.
    for (const char c : text) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return out;
}

std::string JsonString(std::string_view text) {
    // Invalid UTF-8 must not lose the event: replace bad bytes rather than throw.
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

Analytics::~Analytics() { CloseFile(); }

void Analytics::CloseFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void Analytics::Configure(const std::string& dataDir) {
    std::lock_guard lock(mutex_);
    CloseFile();
    failing_ = false;
    // Set before anything can fail, so that Append does not also complain of an unconfigured
    // folder after a failed open.
    path_ = (std::filesystem::path(dataDir) / kFileName).string();
    std::string error;
    if (!PrivateDir::Ensure(dataDir, &error)) {
        Log::Write("Analytics: events are not saved: " + error);
        failing_ = true;
        return;
    }
    const int fd = PrivateDir::OpenFile(path_, O_WRONLY | O_APPEND | O_CREAT, &error);
    if (fd >= 0) file_ = ::fdopen(fd, "a");
    if (!file_) {
        if (fd >= 0) {
            // fdopen failed, so the descriptor still belongs to this method. errno is read before
            // close can change it.
            error = ErrnoText(errno);
            ::close(fd);
        }
        Log::Write("Analytics: events are not saved: cannot open '" + path_ + "': " + error);
        failing_ = true;
    }
}

void Analytics::Initialize() {
    std::lock_guard lock(mutex_);
    if (initialized_) return;
    initialized_ = true;
    Log::Write("Analytics: initialised");
}

bool Analytics::Initialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

std::string Analytics::FormatEvent(const std::string& time, std::string_view status, std::string_view name) {
    return "{\"time\": " + JsonString(time) + ", \"status\": " + JsonString(status) + ", \"name\": " +
           JsonString(name) + "}";
}

void Analytics::ProgressionEvent(std::string_view status, std::string_view name) {
    std::lock_guard lock(mutex_);
    if (!initialized_) {
        // Only a warning: the event is still logged, counted and saved.
        Log::Write("Analytics: warning: event '" + Printable(name) + "' sent before Initialize");
    }
    Log::Write("Analytics: " + Printable(status) + " " + Printable(name));
    names_.emplace_back(name);
    // At event 200001 the oldest name goes and firstName_ becomes 1, so EventCount still gives 1 +
    // 200000 and older cursors keep their meaning.
    if (names_.size() > kNamesKept) {
        names_.pop_front();
        ++firstName_;
    }
    Append(FormatEvent(UtcTime::Iso8601(UtcTime::Now()), status, name));
}

void Analytics::Append(const std::string& line) {
    if (!file_) {
        if (path_.empty() && !warnedUnconfigured_) {
            Log::Write("Analytics: no data folder configured; events are counted but not saved");
            warnedUnconfigured_ = true;
        }
        return;
    }
    // Cleared so that a failure which sets no errno is not reported with a stale one.
    errno = 0;
    // The flush is part of the test because a buffered write may fail only when it reaches the
    // system.
    const bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
                    std::fputc('\n', file_) != EOF && std::fflush(file_) == 0;
    if (ok) {
        failing_ = false;
        return;
    }
    // Say so once per run of failures, not for every event.
    if (!failing_) Log::Write("Analytics: cannot write to '" + path_ + "': " + ErrnoText(errno));
    failing_ = true;
    // Resets the stream's error state; the next event tries to write again.
    std::clearerr(file_);
}

std::size_t Analytics::EventCount() const {
    std::lock_guard lock(mutex_);
    return firstName_ + names_.size();
}

std::size_t Analytics::CountSince(std::size_t cursor, std::string_view name) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    // Turns an event number into a deque position: cursor 5 with firstName_ 3 starts at 2. A
    // cursor older than the kept tail starts at 0, so dropped events are not counted.
    for (std::size_t i = cursor > firstName_ ? cursor - firstName_ : 0; i < names_.size(); ++i) {
        if (names_[i] == name) ++n;
    }
    return n;
}

}  // namespace ms
