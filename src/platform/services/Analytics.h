#pragma once

#include <cstddef>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace ms {

// Progression events: each is appended as one JSON line to <dataDir>/analytics.jsonl (flushed at
// once) and logged. Names are also counted in memory so that tests and scenarios can ask what was
// sent. File trouble is logged and never stops the game.
class Analytics {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    Analytics() = default;
    ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // Where events go; called once by the program at start.
    void Configure(const std::string& dataDir);
    // Called by game code before it sends events; later calls do nothing.
    void Initialize();
    bool Initialized() const;

    // `status` is e.g. "start", "complete" or "fail"; `name` e.g. "Level 0 Start".
    void ProgressionEvent(std::string_view status, std::string_view name);

    // Events sent so far; use it as the cursor of CountSince.
    std::size_t EventCount() const;
    // Events named `name` among those numbered `cursor` and later.
    std::size_t CountSince(std::size_t cursor, std::string_view name) const;

    // The JSON line written for one event (without the newline).
    static std::string FormatEvent(const std::string& time, std::string_view status, std::string_view name);

private:
    void Append(const std::string& line);
    void CloseFile();

    mutable std::mutex mutex_;
    std::string path_;
    std::FILE* file_ = nullptr;
    bool initialized_ = false;
    bool failing_ = false;   // the last file operation failed and was logged
    bool warnedUnconfigured_ = false;
    std::deque<std::string> names_;
    std::size_t firstName_ = 0;  // event number of names_.front()
};

}  // namespace ms
