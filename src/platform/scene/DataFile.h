#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ms {

// Reading hand-edited JSON data files. Syntax errors come back as "file:line:column: what".
class DataFile {
public:
    // Arrays and objects nested deeper than this are refused before parsing, so that a broken or
    // hostile file cannot exhaust the stack of anything that walks the document.
    static constexpr int kMaxDepth = 200;

    static bool Read(const std::string& path, nlohmann::json& out, std::string& error);
    static bool Parse(std::string_view text, const std::string& fileName, nlohmann::json& out, std::string& error);
    // Whole file as text; false with a message naming the file when it cannot be read.
    static bool ReadText(const std::string& path, std::string& out, std::string& error);

    // 1-based line and column of a byte offset.
    static void LineColumn(std::string_view text, std::size_t offset, int& line, int& column);
};

}  // namespace ms
