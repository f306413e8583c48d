#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ms {

// The one reader of hand-edited JSON data files (scenes, templates, assets, animators, the build
// list, settings, scenarios). Every problem comes back as one line, "file:line:column: what" where
// the place is known, and never quotes more than a short, printable piece of the file.
class DataFile {
public:
    // Arrays and objects nested deeper than this are refused before parsing, so that a broken or
    // hostile file cannot exhaust the stack of anything that walks the document.
    static constexpr int kMaxDepth = 200;
    // Hand-edited data files are far smaller; a larger file is refused before it is read, so that a
    // wrong path cannot make the program read until memory runs out.
    static constexpr std::uintmax_t kMaxBytes = 64u << 20;

    static bool Read(const std::string& path, nlohmann::json& out, std::string& error);
    static bool Parse(std::string_view text, const std::string& fileName, nlohmann::json& out, std::string& error);
    // Whole file as text; false with a message naming the file when it is missing, not a regular
    // file, or cannot be read.
    static bool ReadText(const std::string& path, std::string& out, std::string& error);

    // 1-based line and column of a byte offset.
    static void LineColumn(std::string_view text, std::size_t offset, int& line, int& column);

    // For error messages: a value as JSON text, cut after about `limit` characters ("[1,2,[3,...").
    // Walks no deeper than the limit, so any value is safe to show.
    static std::string Shown(const nlohmann::json& value, std::size_t limit = 40);
    // For error messages: text with control bytes and bytes that are not UTF-8 written as \xNN, cut
    // after `limit` bytes.
    static std::string Printable(std::string_view text, std::size_t limit = 80);
    // A number the short way: 1, 0.01, 4096, 1e+30.
    static std::string Number(double value);
};

}  // namespace ms
