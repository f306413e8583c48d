/*
 * Parses a JSON object into text values plus typed display settings. Load checks each key and
 * gathers results in locals, and only after the last one passes does it replace the members that
 * Get and Display read.
 */
#include "platform/services/Settings.h"

#include <nlohmann/json.hpp>

#include "platform/core/DataFile.h"

namespace ms {
namespace {

// Below this a cap makes the game unplayable; above it, it saves nothing.
constexpr long long kMinFrameRateCap = 10;
constexpr long long kMaxFrameRateCap = 1000;

}  // namespace

bool Settings::Load(const std::string& path, std::string* error) {
    // Keys and values come from the file: the message shows them cut short and printable.
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + DataFile::Printable(why, 200);
        return false;
    };
    nlohmann::json doc;
    if (std::string why; !DataFile::Read(path, doc, why)) {
        if (error) *error = why;
        return false;
    }
    if (!doc.is_object()) return fail("expected a JSON object of text values, found " + std::string(doc.type_name()));

    std::map<std::string, std::string, std::less<>> values;
    // Starts from the defaults, not from display_, so a reload without "frameRateCap" goes back to
    // 60.
    DisplaySettings display;
    for (const auto& [key, value] : doc.items()) {
        if (key == "vsync") {
            if (!value.is_boolean()) return fail("value of \"vsync\" must be true or false, found " + value.dump());
            display.vsync = value.get<bool>();
            continue;
        }
        if (key == "frameRateCap") {
            const bool whole = value.is_number_integer() || value.is_number_unsigned();
            // Anything but an integer becomes -1, which the range check refuses with the same
            // message: 60.5 and "60" fail, 0 and 60 pass.
            const long long cap = whole ? value.get<long long>() : -1;
            if (cap != 0 && (cap < kMinFrameRateCap || cap > kMaxFrameRateCap)) {
                return fail("value of \"frameRateCap\" must be 0 (no cap) or a whole number from " +
                            std::to_string(kMinFrameRateCap) + " to " + std::to_string(kMaxFrameRateCap) +
                            ", found " + value.dump());
            }
            display.maxFramesPerSecond = static_cast<int>(cap);
            continue;
        }
        if (!value.is_string()) {
            return fail("value of \"" + key + "\" must be text, found " + std::string(value.type_name()));
        }
        values.emplace(key, value.get<std::string>());
    }
    // Nothing can fail from here on, so a refused file leaves both members as they were.
    values_ = std::move(values);
    display_ = display;
    return true;
}

// An absent key and one stored as empty text look the same. "vsync" and "frameRateCap" are never
// put in values_, so they read as empty here.
std::string Settings::Get(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

}  // namespace ms
