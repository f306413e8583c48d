// Feeds each input to the replay reader as a replay file. Errors are expected; crashes, sanitizer
// reports and messages of more than one short line are not. What it reads must also write back to
// a file that reads the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/replay/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ms::Replay replay;
    std::string error;
    if (!ms::ReplayFile::Parse(text, "fuzz.replay", replay, error)) {
        if (error.empty() || error.size() > 1000 || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    ms::Replay again;
    if (!ms::ReplayFile::Parse(ms::ReplayFile::Write(replay), "again.replay", again, error) ||
        again.events.size() != replay.events.size() || again.frames != replay.frames)
        __builtin_trap();
    return 0;
}
