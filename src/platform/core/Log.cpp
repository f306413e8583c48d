#include "platform/core/Log.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace ms {
namespace {

// A soak run writes millions of lines; the capture keeps a bounded tail.
constexpr std::size_t kCaptureLimit = 200000;

struct LogState {
    std::mutex mutex;
    bool toStderr = true;
    std::FILE* file = nullptr;
    std::deque<std::string> capture;
    std::size_t firstCaptured = 0;  // line number of capture.front()
    std::size_t total = 0;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::Write(std::string_view line) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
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

void Log::SetStderr(bool on) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

bool Log::OpenFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        Write("Log: cannot open log file '" + path + "'");
        return false;
    }
    LogState& s = State();
    std::lock_guard lock(s.mutex);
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
    s.firstCaptured += s.capture.size();
    s.capture.clear();
}

}  // namespace ms
