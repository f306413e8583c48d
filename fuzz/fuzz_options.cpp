// Feeds each input to the player options reader as options.json. Bad fields and broken files are
// expected; crashes, sanitizer reports, values out of their ranges and messages of more than one
// short line are not.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/PlayerOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ms::PlayerOptionValues out;
    std::vector<std::string> problems;
    const bool parsed = ms::PlayerOptions::Parse(text, "options.json", ms::PlayerOptionValues{}, out, problems);
    if (!parsed && problems.size() != 1) __builtin_trap();
    for (const std::string& line : problems)
        if (line.empty() || line.size() > 1000 || line.find('\n') != std::string::npos) __builtin_trap();
    if (!(ms::PlayerOptions::Clamped(out) == out)) __builtin_trap();
    return 0;
}
