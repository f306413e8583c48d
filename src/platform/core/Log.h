#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ms {

// The engine log: plain lines, to standard error (unless quiet), to an optional file, and into an
// in-memory capture that tests and scenarios read. Safe to call from the loading thread.
class Log {
public:
    // A plain line, written every time: the game's own lines go here.
    static void Write(std::string_view line);

    // An engine diagnostic. The first time a line comes since the last ReportRepeats it is written in
    // full; later copies are only counted, and the count is written as "LINE (repeated N more times)"
    // when it reaches 1000, 10000, ... and at ReportRepeats.
    static void Diagnostic(std::string_view line);
    // Writes the pending counts, in the order the lines first came, and forgets every diagnostic so
    // that the next one is written in full again. The engine calls it when a scene goes and at its end.
    static void ReportRepeats();

    static void SetStderr(bool on);
    // Opens (appends to) a log file; returns false with `why`, the system's reason, when it cannot.
    static bool OpenFile(const std::string& path, std::string& why);
    static void CloseFile();

    // Lines written since program start; the capture keeps the newest ones.
    static std::size_t LineCount();
    // Number of captured lines equal to `text` among those numbered `from` and later.
    static std::size_t CountSince(std::size_t from, std::string_view text);
    static std::vector<std::string> LinesSince(std::size_t from);
    static void ClearCapture();
};

}  // namespace ms
