#include "platform/core/DataFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"

namespace ms {
namespace {

using nlohmann::json;

// True when every byte is printable ASCII: what a message may hold when its input had no UTF-8.
bool PlainAscii(const std::string& s) {
    for (const char c : s) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) return false;
    }
    return true;
}

TEST(DataFile, EveryKindOfBadTextIsOneShortPrintableLineWithItsPlace) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;  // the start of the message
    };
    const std::vector<Case> cases = {
        {"syntax error", "{\n  \"a\": 1,,\n}", "f.json:2:10: syntax error"},
        // The place of the number itself, not of the same digits earlier in a string.
        {"number past double", "{\"a\": \"1e400\",\n \"b\": 1e400}", "f.json:2:7: number overflow parsing '1e400'"},
        {"number past double, very long", "[" + std::string(5000, '9') + "]", "f.json:1:2: number overflow"},
        {"nesting past the limit", "{\"a\": " + std::string(300, '['), "f.json:1:206: nesting deeper than 200 levels"},
        {"binary bytes", std::string("{\"a\": \xff\xfe\x01\x02}"), "f.json:1:7: syntax error"},
        {"control bytes in a string", std::string("[\"a\x01\x02\"]"), "f.json:1:4: syntax error"},
        {"long unterminated string", "{\"a\": \"" + std::string(100000, 'x'), "f.json:1:100008: syntax error"},
        {"empty", "", "f.json:1:1: syntax error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json out = 7;
        std::string error;
        EXPECT_FALSE(DataFile::Parse(c.text, "f.json", out, error));
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
        EXPECT_LT(error.size(), 300u) << error;
        EXPECT_TRUE(PlainAscii(error)) << error;
        EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
        EXPECT_EQ(out, json(7));  // untouched on failure
    }
}

TEST(DataFile, ReadTextRefusesWhatIsNotAReadableRegularFile) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "folder.json");
    std::string text, error;
    EXPECT_FALSE(DataFile::ReadText(dir / "folder.json", text, error));
    EXPECT_EQ(error, dir / "folder.json" + ": not a regular file");
    EXPECT_FALSE(DataFile::ReadText(dir / "missing.json", text, error));
    EXPECT_EQ(error, dir / "missing.json" + ": cannot be read (missing or not accessible)");
    EXPECT_FALSE(DataFile::ReadText("/dev/zero", text, error));  // endless: never read
    EXPECT_EQ(error, "/dev/zero: not a regular file");
    // Too large to be a data file: refused from its size, before a byte is read (a sparse file).
    std::ofstream(dir / "huge.json").close();
    std::filesystem::resize_file(dir / "huge.json", DataFile::kMaxBytes + 1);
    EXPECT_FALSE(DataFile::ReadText(dir / "huge.json", text, error));
    EXPECT_NE(error.find("larger than a data file may be"), std::string::npos) << error;
}

TEST(DataFile, ShownValuesAreCutShortWhateverTheirSize) {
    json deep = json::array();
    json* inner = &deep;
    for (int i = 0; i < 100000; ++i) inner = &inner->emplace_back(json::array());  // far past what dump() survives
    const std::string shown = DataFile::Shown(deep);
    EXPECT_EQ(shown, std::string(37, '[') + "...");

    EXPECT_EQ(DataFile::Shown(json::parse(R"({"a": [1, 2.5, "x"], "b": null})")), R"({"a":[1,2.5,"x"],"b":null})");
    EXPECT_EQ(DataFile::Shown(json(std::string(1000000, 'y'))), "\"" + std::string(36, 'y') + "...");
    // A string made in code need not be UTF-8; what is shown is.
    EXPECT_EQ(DataFile::Shown(json(std::string("\xff\xfe"))).find('\xff'), std::string::npos);
}

TEST(DataFile, PrintableEscapesBytesAndCutsOnWholeCharacters) {
    struct Case {
        std::string in;
        std::size_t limit;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"plain text", 80, "plain text"},
        {"tab\there\n", 80, "tab\\x09here\\x0a"},
        {"bad \xff\xc3 utf8", 80, "bad \\xff\\xc3 utf8"},
        {"Gr\xc3\xb6\xc3\x9f" "e", 80, "Gr\xc3\xb6\xc3\x9f" "e"},  // real UTF-8 stays
        {"0123456789", 10, "0123456789"},
        {"0123456789A", 10, "0123456..."},
        {"\xc3\xb6\xc3\xb6\xc3\xb6\xc3\xb6", 6, "\xc3\xb6..."},  // never half a character
    };
    for (const Case& c : cases) EXPECT_EQ(DataFile::Printable(c.in, c.limit), c.out) << c.in;
}

TEST(DataFile, NumbersPrintTheShortWay) {
    const std::vector<std::pair<double, std::string>> cases = {
        {1, "1"},       {4096, "4096"},          {-1, "-1"},   {0.01f, "0.01"},   {0.3f, "0.3"},
        {2.5, "2.5"},   {3000000000.0, "3000000000"},          {1e30, "1e+30"},   {0.1, "0.1"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(DataFile::Number(value), text) << text;
}

}  // namespace
}  // namespace ms
