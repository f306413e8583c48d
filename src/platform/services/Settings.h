#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace ms {

// The game's fixed addresses and similar text settings: a flat JSON object of string values,
// e.g. data/settings.json.
class Settings {
public:
    // Replaces the values with those of `path`. On failure keeps the previous values and sets
    // `error` (if given) to a message naming the file, and for a syntax error its line and column.
    bool Load(const std::string& path, std::string* error);
    // Empty when absent.
    std::string Get(std::string_view key) const;

private:
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace ms
