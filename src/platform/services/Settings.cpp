#include "platform/services/Settings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace ms {
namespace {

// Below this a cap makes the game unplayable; above it, it saves nothing.
constexpr long long kMinFrameRateCap = 10;
constexpr long long kMaxFrameRateCap = 1000;

// nlohmann reports a byte offset (1-based, at the character it stopped on); people want line:column.
std::string Position(const std::string& text, std::size_t byte) {
    const std::size_t end = std::min(byte == 0 ? 0 : byte - 1, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart + 1);
}

// "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." -> "syntax error ..."
std::string Reason(const std::string& what) {
    const auto colon = what.find(": ");
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

}  // namespace

bool Settings::Load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open the file");
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return fail("cannot read the file");
    const std::string text = buffer.str();

    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        return fail(Position(text, e.byte) + ": " + Reason(e.what()));
    }
    if (!doc.is_object()) return fail("expected a JSON object of text values, found " + std::string(doc.type_name()));

    std::map<std::string, std::string, std::less<>> values;
    DisplaySettings display;
    for (const auto& [key, value] : doc.items()) {
        if (key == "vsync") {
            if (!value.is_boolean()) return fail("value of \"vsync\" must be true or false, found " + value.dump());
            display.vsync = value.get<bool>();
            continue;
        }
        if (key == "frameRateCap") {
            const bool whole = value.is_number_integer() || value.is_number_unsigned();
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
    values_ = std::move(values);
    display_ = display;
    return true;
}

std::string Settings::Get(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

}  // namespace ms
