#include "platform/core/DataFile.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <type_traits>

namespace ms {
namespace {

using json = nlohmann::json;

// Offset of the first bracket that goes past the depth limit, or npos.
std::size_t FindTooDeep(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// nlohmann's message without its "[json.exception...] parse error at line L, column C: " prefix,
// since we print our own position, and with the text it quotes (which can be as long as the file)
// cut short.
std::string CleanMessage(const std::string& what) {
    std::string s = what;
    if (const auto close = s.find("] "); s.rfind("[json.exception", 0) == 0 && close != std::string::npos) {
        s.erase(0, close + 2);
    }
    if (s.rfind("parse error", 0) == 0) {
        if (const auto colon = s.find(": "); colon != std::string::npos) s.erase(0, colon + 2);
    }
    const std::string quoted = "last read: '";
    if (const auto q = s.find(quoted); q != std::string::npos) {
        const auto from = q + quoted.size();
        // It ends the message, or comes before "; expected ..." (whose token names have quotes too).
        std::size_t end = s.rfind("'; expected ");
        if (end == std::string::npos || end < from) end = s.size() - 1;
        if (end > from && s[end] == '\'') s.replace(from, end - from, DataFile::Printable(s.substr(from, end - from), 40));
    }
    return DataFile::Printable(s, 200);
}

// The library's document builder, except that an error (a syntax error, or a number past the range
// of a double) is kept with its place instead of thrown, so that every kind is reported alike.
struct DocumentBuilder : nlohmann::detail::json_sax_dom_parser<json> {
    using json_sax_dom_parser::json_sax_dom_parser;

    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        failed = true;
        errorPosition = position;
        // A number out of range is shown where it starts; a syntax error where reading stopped.
        if constexpr (std::is_same_v<Exception, nlohmann::detail::out_of_range>) {
            if (token.size() <= position) errorPosition = position - token.size() + 1;
        }
        errorMessage = e.what();
        return false;
    }

    bool failed = false;
    std::size_t errorPosition = 0;  // characters read when it stopped, so 1 past the offending one
    std::string errorMessage;
};

std::string Place(const std::string& fileName, std::string_view text, std::size_t offset) {
    int line = 0, column = 0;
    DataFile::LineColumn(text, offset, line, column);
    return fileName + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

// Compact JSON text of `value`, stopping once `out` passes `limit`.
void WriteBounded(const json& value, std::string& out, std::size_t limit) {
    if (out.size() > limit) return;
    switch (value.type()) {
        case json::value_t::array: {
            out += '[';
            bool first = true;
            for (const json& item : value) {
                if (out.size() > limit) return;
                if (!first) out += ',';
                first = false;
                WriteBounded(item, out, limit);
            }
            out += ']';
            return;
        }
        case json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& item : value.items()) {
                if (out.size() > limit) return;
                if (!first) out += ',';
                first = false;
                out += json(item.key()).dump(-1, ' ', false, json::error_handler_t::replace);
                out += ':';
                WriteBounded(item.value(), out, limit);
            }
            out += '}';
            return;
        }
        case json::value_t::string: {
            // Long strings are cut before they are escaped, so a huge one costs nothing.
            const std::string& s = value.get_ref<const std::string&>();
            const json piece = s.size() > limit ? json(s.substr(0, limit + 1)) : json();
            out += (piece.is_null() ? value : piece).dump(-1, ' ', false, json::error_handler_t::replace);
            return;
        }
        default:
            out += value.dump(-1, ' ', false, json::error_handler_t::replace);
            return;
    }
}

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not one.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else return 0;
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    return length;
}

}  // namespace

void DataFile::LineColumn(std::string_view text, std::size_t offset, int& line, int& column) {
    line = 1;
    column = 1;
    const std::size_t end = offset < text.size() ? offset : text.size();
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

bool DataFile::ReadText(const std::string& path, std::string& out, std::string& error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        error = path + ": not a regular file";
        return false;
    }
    if (std::filesystem::is_regular_file(status)) {
        if (const auto bytes = std::filesystem::file_size(path, ec); !ec && bytes > kMaxBytes) {
            error = path + ": " + std::to_string(bytes) + " bytes is larger than a data file may be (" +
                    std::to_string(kMaxBytes >> 20) + " MB)";
            return false;
        }
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read (missing or not accessible)";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    out = std::move(ss).str();
    return true;
}

bool DataFile::Read(const std::string& path, nlohmann::json& out, std::string& error) {
    std::string text;
    if (!ReadText(path, text, error)) return false;
    return Parse(text, path, out, error);
}

bool DataFile::Parse(std::string_view text, const std::string& fileName, nlohmann::json& out, std::string& error) {
    if (const std::size_t deep = FindTooDeep(text, kMaxDepth); deep != std::string_view::npos) {
        error = Place(fileName, text, deep) + "nesting deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    json doc;
    DocumentBuilder builder(doc, false);
    try {
        json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, /*strict=*/true);
    } catch (const json::exception& e) {
        // Nothing else is expected from the parser; whatever comes is still a refused file.
        error = fileName + ": " + CleanMessage(e.what());
        return false;
    }
    if (builder.failed) {
        error = Place(fileName, text, builder.errorPosition > 0 ? builder.errorPosition - 1 : 0) +
                CleanMessage(builder.errorMessage);
        return false;
    }
    out = std::move(doc);
    return true;
}

std::string DataFile::Shown(const nlohmann::json& value, std::size_t limit) {
    std::string text;
    WriteBounded(value, text, limit);
    return Printable(text, limit);
}

std::string DataFile::Printable(std::string_view text, std::size_t limit) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::size_t keep = limit > 3 ? limit - 3 : 0;
    std::string out;
    std::size_t cut = 0;  // length of the whole pieces that fit in `keep`
    for (std::size_t i = 0; i < text.size() && out.size() <= limit;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
            ++i;
        } else if (const std::size_t n = c >= 0x80 ? Utf8Length(text, i) : 0; n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
            ++i;
        }
        if (out.size() <= keep) cut = out.size();
    }
    if (out.size() <= limit) return out;
    out.resize(cut);
    return out + "...";
}

std::string DataFile::Number(double value) {
    char buffer[64];
    std::to_chars_result r{};
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e15) {
        r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    } else if (static_cast<double>(static_cast<float>(value)) == value) {
        // A float widened to double: its own shortest form, "0.3" rather than "0.30000001192092896".
        r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
    } else {
        r = std::to_chars(buffer, buffer + sizeof buffer, value);
    }
    return std::string(buffer, r.ptr);
}

}  // namespace ms
