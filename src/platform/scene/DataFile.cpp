/*
 * Loads a file as text and parses it into JSON, turning failures into one message with the file
 * name and, where it can be found, the line and column. Read chains ReadText and Parse; Parse
 * first measures nesting with FindTooDeep, then runs the library parser. The functions report
 * failure by returning false and filling `error`, and parser exceptions do not leave Parse.
 */
#include "platform/scene/DataFile.h"

#include <fstream>
#include <sstream>

namespace ms {
namespace {

// Offset of the first bracket that goes past the depth limit, or npos.
std::size_t FindTooDeep(std::string_view text, int maxDepth) {
    // Counts brackets without building anything. Those inside strings are skipped, as they are
    // only text.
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
// since we print our own position.
std::string CleanMessage(const std::string& what) {
    std::string s = what;
    if (const auto close = s.find("] "); s.rfind("[json.exception", 0) == 0 && close != std::string::npos) {
        s.erase(0, close + 2);
    }
    if (s.rfind("parse error", 0) == 0) {
        if (const auto colon = s.find(": "); colon != std::string::npos) s.erase(0, colon + 2);
    }
    // The text it quotes can be as long as the file: keep its start.
    const std::string quoted = "last read: '";
    if (const auto q = s.find(quoted); q != std::string::npos) {
        const auto from = q + quoted.size();
        const auto end = s.find("'", from);
        // A quote of more than 40 bytes becomes its first 37 plus "...", which makes 40 again.
        if (end != std::string::npos && end - from > 40) s.replace(from, end - from, s.substr(from, 37) + "...");
    }
    return s;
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
    // Binary mode keeps the bytes as they are, so offsets match the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read (missing or not accessible)";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    out = std::move(ss).str();
    return true;
}

bool DataFile::Read(const std::string& path, nlohmann::json& out, std::string& error) {
    std::string text;
    if (!ReadText(path, text, error)) return false;
    return Parse(text, path, out, error);
}

bool DataFile::Parse(std::string_view text, const std::string& fileName, nlohmann::json& out, std::string& error) {
    int line = 0, column = 0;
    // Runs before the parser, so a document nested too deeply is not built at all.
    if (const std::size_t deep = FindTooDeep(text, kMaxDepth); deep != std::string_view::npos) {
        LineColumn(text, deep, line, column);
        error = fileName + ":" + std::to_string(line) + ":" + std::to_string(column) + ": nesting deeper than " +
                std::to_string(kMaxDepth) + " levels";
        return false;
    }
    try {
        // A failed parse throws before the assignment, so `out` keeps its old value.
        out = nlohmann::json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte counts from 1 and points at the last character read.
        LineColumn(text, e.byte > 0 ? e.byte - 1 : 0, line, column);
        error = fileName + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + CleanMessage(e.what());
    } catch (const nlohmann::json::exception& e) {
        // Number overflow comes without a position: find the number in the text.
        std::string message = CleanMessage(e.what());
        std::size_t at = std::string::npos;
        // The number stands between the first two quotes of the message. Its first match in the
        // text is used, so the position is that of the earliest identical piece of text.
        if (const auto q = message.find('\''); q != std::string::npos) {
            const auto q2 = message.find('\'', q + 1);
            if (q2 != std::string::npos) at = text.find(message.substr(q + 1, q2 - q - 1));
        }
        if (at != std::string::npos) {
            LineColumn(text, at, line, column);
            error = fileName + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
        } else {
            error = fileName + ": " + message;
        }
    }
    return false;
}

}  // namespace ms
