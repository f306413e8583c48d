#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace ms {

// How a window paces its frames.
struct DisplaySettings {
    bool vsync = true;            // "vsync": wait for the display's refresh where the driver can
    int maxFramesPerSecond = 60;  // "frameRateCap": at most this many frames a second; 0 for no cap
};

// The game's fixed addresses and similar settings: a flat JSON object, e.g. data/settings.json. Its
// values are text, except the display settings, which take their own kinds. Keys left out keep
// their defaults.
class Settings {
public:
    // Replaces the values with those of `path`. On failure keeps the previous values and sets
    // `error` (if given) to a message naming the file, and for a syntax error its line and column.
    bool Load(const std::string& path, std::string* error);
    // Empty when absent.
    std::string Get(std::string_view key) const;
    const DisplaySettings& Display() const { return display_; }

private:
    std::map<std::string, std::string, std::less<>> values_;
    DisplaySettings display_;
};

}  // namespace ms
