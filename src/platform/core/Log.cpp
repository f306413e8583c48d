/*
 * Sends log lines to standard error, a file and a bounded in-memory tail, all through WriteLocked.
 * One mutex guards the shared state, and each public method takes it before touching that state.
 * Diagnostic folds repeated lines through a table that ReportRepeats flushes and empties, while
 * Write bypasses the table. Lines are numbered from 0, and firstCaptured plus the capture's size
 * equals total, which is what lets a caller take LineCount as a mark and later ask for the lines
 * since then.
 */
#include "platform/core/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace ms {
namespace {

// A soak run writes millions of lines; the capture keeps a bounded tail.
constexpr std::size_t kCaptureLimit = 200000;
// Repeats of a diagnostic are reported when their count reaches this, then ten times more each time.
constexpr std::size_t kFirstRepeatReport = 1000;
// Distinct diagnostics tracked between two ReportRepeats; past that, new ones are written plainly, so
// that lines which differ every time (a changing number) cannot grow the table without bound.
constexpr std::size_t kFoldLimit = 1024;

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Repeat {
    std::string line;
    // Copies counted since the last report of this line, not since the line first came.
    std::size_t unreported = 0;
    std::size_t nextReport = kFirstRepeatReport;
};

struct LogState {
    std::mutex mutex;
    bool toStderr = true;
    std::FILE* file = nullptr;
    std::deque<std::string> capture;
    std::size_t firstCaptured = 0;  // line number of capture.front()
    std::size_t total = 0;
    std::vector<Repeat> repeats;  // in the order the lines first came
    // Maps a line to its position in repeats. Positions stay valid when the vector grows, where
    // pointers to its elements would not.
    std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>> repeatIndex;
};

LogState& State() {
    static LogState state;
    return state;
}

// The caller must hold the mutex. It is not recursive, so helpers that run under it call this and
// not Log::Write.
void WriteLocked(LogState& s, std::string_view line) {
    if (s.toStderr) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.file) {
        std::fwrite(line.data(), 1, line.size(), s.file);
        std::fputc('\n', s.file);
        std::fflush(s.file);
    }
    s.capture.emplace_back(line);
    ++s.total;
    if (s.capture.size() > kCaptureLimit) {
        s.capture.pop_front();
        ++s.firstCaptured;
    }
}

void WriteRepeatLocked(LogState& s, Repeat& r) {
    WriteLocked(s, r.line + " (repeated " + std::to_string(r.unreported) +
                       (r.unreported == 1 ? " more time)" : " more times)"));
    r.unreported = 0;
}

}  // namespace

void Log::Write(std::string_view line) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    WriteLocked(s, line);
}

void Log::Diagnostic(std::string_view line) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (auto it = s.repeatIndex.find(line); it != s.repeatIndex.end()) {
        Repeat& r = s.repeats[it->second];
        // A report sets unreported back to 0, so after the first one at 1000 copies the next takes
        // 10000 further copies.
        if (++r.unreported == r.nextReport) {
            WriteRepeatLocked(s, r);
            r.nextReport *= 10;
        }
        return;
    }
    if (s.repeats.size() < kFoldLimit) {
        s.repeatIndex.emplace(std::string(line), s.repeats.size());
        s.repeats.push_back(Repeat{std::string(line)});
    }
    WriteLocked(s, line);
}

void Log::ReportRepeats() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    for (Repeat& r : s.repeats) {
        if (r.unreported > 0) WriteRepeatLocked(s, r);
    }
    // The index holds positions in repeats, so the two must be emptied together.
    s.repeats.clear();
    s.repeatIndex.clear();
}

void Log::SetStderr(bool on) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

bool Log::OpenFile(const std::string& path, std::string& why) {
    // Standard C does not require fopen to set errno. Clearing it first keeps an older error from
    // being given as the reason.
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        why = errno != 0 ? std::strerror(errno) : "cannot open";
        return false;
    }
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // The old file is closed only once the new one is open, so a failed open leaves logging as it
    // was.
    if (s.file) std::fclose(s.file);
    s.file = f;
    return true;
}

void Log::CloseFile() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

std::size_t Log::LineCount() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return s.total;
}

std::size_t Log::CountSince(std::size_t from, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::size_t n = 0;
    // Turns a line number into a capture position: with firstCaptured 3, from 5 starts at 2. A
    // number older than the tail starts at its front, and one past the end gives no lines.
    const std::size_t start = from > s.firstCaptured ? from - s.firstCaptured : 0;
    for (std::size_t i = start; i < s.capture.size(); ++i) {
        if (s.capture[i] == text) ++n;
    }
    return n;
}

std::vector<std::string> Log::LinesSince(std::size_t from) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    const std::size_t start = from > s.firstCaptured ? from - s.firstCaptured : 0;
    std::vector<std::string> out;
    for (std::size_t i = start; i < s.capture.size(); ++i) out.push_back(s.capture[i]);
    return out;
}

void Log::ClearCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Counts the cleared lines as dropped, so that later lines keep their numbers and marks taken
    // earlier still work.
    s.firstCaptured += s.capture.size();
    s.capture.clear();
}

}  // namespace ms
