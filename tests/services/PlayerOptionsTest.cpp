/*
 * Saves, loads and parses player options and checks the values, the folder and the log afterwards.
 * The fixture tests open a temporary folder, change values through Set, and then read the file
 * back with another object or list the folder. Log checks take Log::LineCount() before the step
 * under test and search the lines added since, so that cursor has to come first. The malformed
 * inputs skip the disk: one table row per test goes straight to Parse.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <fstream>
#include <string>
#include <vector>

#include "CaseName.h"
#include "TempDir.h"
#include "platform/core/Log.h"
#include "platform/services/PlayerOptions.h"

namespace ms {
namespace {

namespace fs = std::filesystem;

}  // namespace

// Failures show the values as the file would hold them.
void PrintTo(const PlayerOptionValues& v, std::ostream* os) { *os << PlayerOptions::ToJson(v); }

namespace {

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Logged lines since `from` that contain `part`.
std::size_t LoggedSince(std::size_t from, const std::string& part) {
    std::size_t n = 0;
    for (const std::string& line : Log::LinesSince(from)) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
}

// Each number here has to lie in the accepted range (volumes 0 to 1, cap 0, 30, 60 or 120,
// sensitivity 0.25 to 2). Set would otherwise bring it into range, and the round trip would
// compare unequal.
PlayerOptionValues Changed() {
    PlayerOptionValues v;
    v.masterVolume = 0.3f;
    v.musicVolume = 0.0f;
    v.effectsVolume = 0.9f;
    v.fullscreen = true;
    v.vsync = false;
    v.frameCap = 120;
    v.quality = QualityPreset::Low;
    v.cameraSensitivity = 1.75f;
    return v;
}

// gtest builds a new fixture object for each test, so dir_ is a new folder each time and no
// options file carries over.
class PlayerOptionsFile : public testing::Test {
protected:
    // Turns off the stderr output only; the lines can still be read back through Log::LinesSince,
    // which LoggedSince depends on.
    void SetUp() override { Log::SetStderr(false); }
    std::string File() const { return dir_ / PlayerOptions::kFileName; }
    test::TempDir dir_;
};

TEST_F(PlayerOptionsFile, EveryValueComesBackFromTheFileAndNoTemporaryFileIsLeft) {
    PlayerOptions written;
    written.Open(dir_.Path());
    EXPECT_FALSE(fs::exists(File())) << "nothing is written before a change";
    ASSERT_TRUE(written.Set(Changed()));
    // Comparing the whole listing, not just looking for the options file, is what catches a
    // leftover temporary file.
    EXPECT_EQ(FilesIn(dir_.Path()), std::vector<std::string>{PlayerOptions::kFileName});
    struct stat st {};
    ASSERT_EQ(::stat(File().c_str(), &st), 0);
    // 077 selects the group and other bits: 0600 gives 0, while 0644 would give 044 and fail.
    EXPECT_EQ(st.st_mode & 077, 0u) << "the file is the player's alone";

    // A second object has no values in memory from the Set above, so a match has to come from the
    // file.
    PlayerOptions read;
    read.Open(dir_.Path());
    EXPECT_EQ(read.Values(), Changed());
}

TEST_F(PlayerOptionsFile, MissingFileAndMissingFieldsTakeTheGivenDefaults) {
    PlayerOptionValues defaults;
    defaults.vsync = false;
    defaults.frameCap = 30;
    PlayerOptions options;
    options.SetDefaults(defaults);
    options.Open(dir_.Path());
    EXPECT_EQ(options.Values(), defaults);

    // The same object is opened again. The one field in the file replaces its default, while vsync
    // false and frameCap 30 must still come from SetDefaults.
    WriteText(File(), R"({"masterVolume": 0.5})");
    options.Open(dir_.Path());
    PlayerOptionValues expected = defaults;
    expected.masterVolume = 0.5f;
    EXPECT_EQ(options.Values(), expected);
}

TEST_F(PlayerOptionsFile, DamagedFileIsKeptAsideAndAFreshOneWrittenAtTheNextChange) {
    // The text breaks off after a complete field. Its 0.2 must not be taken over, because a
    // damaged file counts as a whole.
    const std::string damaged = "{\"masterVolume\": 0.2,";
    WriteText(File(), damaged);
    const std::size_t from = Log::LineCount();
    PlayerOptions options;
    options.Open(dir_.Path());
    EXPECT_EQ(options.Values(), PlayerOptionValues{});
    EXPECT_EQ(LoggedSince(from, "is damaged; kept as"), 1u);

    std::vector<std::string> files = FilesIn(dir_.Path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("options.json.broken-", 0), 0u) << files[0];
    EXPECT_EQ(test::ReadFile(dir_ / files[0]), damaged) << "kept as it was";

    // Open has moved the damaged file away, so this Set creates a new options.json beside it,
    // which makes the two files counted at the end.
    PlayerOptionValues v = options.Values();
    v.vsync = false;
    ASSERT_TRUE(options.Set(v));
    PlayerOptions again;
    again.Open(dir_.Path());
    EXPECT_FALSE(again.Values().vsync);
    EXPECT_EQ(FilesIn(dir_.Path()).size(), 2u);
}

TEST_F(PlayerOptionsFile, AnUnwritableFolderKeepsTheChangeForTheRun) {
    PlayerOptions options;
    options.Open(dir_.Path());
    fs::create_directory(File());  // a folder where the file should go: the rename must fail
    PlayerOptionValues v;
    v.masterVolume = 0.4f;
    const std::size_t from = Log::LineCount();
    EXPECT_FALSE(options.Set(v));
    EXPECT_EQ(LoggedSince(from, "PlayerOptions: cannot save"), 1u);
    // Set returned false because the save failed, yet the new value stays in force in memory.
    EXPECT_FLOAT_EQ(options.Values().masterVolume, 0.4f);
    EXPECT_FALSE(fs::exists(File() + ".tmp"));
}

TEST(PlayerOptionsValues, SetBringsValuesIntoRangeAndCountsOnlyRealChanges) {
    PlayerOptions options;
    const auto serial = options.Serial();
    PlayerOptionValues v;
    v.masterVolume = 3.0f;
    v.cameraSensitivity = 0.0f;
    v.frameCap = 75;
    options.Set(v);
    EXPECT_FLOAT_EQ(options.Values().masterVolume, 1.0f);
    EXPECT_FLOAT_EQ(options.Values().cameraSensitivity, PlayerOptions::kMinSensitivity);
    EXPECT_EQ(options.Values().frameCap, 60);
    // Three fields differ, but the serial goes up by one: it counts calls that changed something,
    // not fields.
    EXPECT_EQ(options.Serial(), serial + 1);
    options.Set(options.Values());
    EXPECT_EQ(options.Serial(), serial + 1) << "no change, nothing to apply or save";
}

// The name is more than a label: the test builds its input from it for "TooDeep", so renaming that
// row would leave its text empty.
struct BadCase {
    const char* name;
    const char* text;
    const char* message;  // part of the one logged line
    bool damaged;         // the whole file is refused
};

// In rows with damaged false, the text must start with a brace followed by a field, because the
// test inserts another field after the first character.
const BadCase kBadCases[] = {
    {"SyntaxError", "{\"vsync\": tru}", "options.json:1:", true},
    {"NotAnObject", "[1, 2]", "expected a JSON object of options, found array", true},
    {"Empty", "", "options.json:", true},
    {"TooDeep", "", "nesting deeper than", true},
    {"VolumeAboveOne", R"({"masterVolume": 1.5})", "field \"masterVolume\": expected a number from 0 to 1, found 1.5", false},
    {"VolumeNegative", R"({"musicVolume": -0.1})", "field \"musicVolume\": expected a number from 0 to 1", false},
    {"VolumeText", R"({"effectsVolume": "loud"})", "field \"effectsVolume\": expected a number from 0 to 1, found \"loud\"", false},
    {"FullscreenNumber", R"({"fullscreen": 1})", "field \"fullscreen\": expected true or false, found 1", false},
    {"VsyncNull", R"({"vsync": null})", "field \"vsync\": expected true or false, found null", false},
    {"FrameCapNotOffered", R"({"frameCap": 75})", "field \"frameCap\": expected 0 (no cap), 30, 60 or 120, found 75", false},
    {"FrameCapFraction", R"({"frameCap": 60.5})", "field \"frameCap\"", false},
    {"QualityUnknown", R"({"quality": "ultra"})", "field \"quality\": expected \"low\", \"medium\" or \"high\", found \"ultra\"", false},
    {"QualityCase", R"({"quality": "Low"})", "field \"quality\"", false},
    {"SensitivityLow", R"({"cameraSensitivity": 0.1})", "field \"cameraSensitivity\": expected a number from 0.25 to 2", false},
    {"SensitivityHuge", R"({"cameraSensitivity": 1e300})", "field \"cameraSensitivity\"", false},
    {"UnknownField", R"({"volume": 1})", "unknown field \"volume\"; ignored", false},
};

// Without this, gtest would print the raw bytes of the struct in failure messages.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class PlayerOptionsMalformed : public testing::TestWithParam<BadCase> {};

// A bad field costs that field only: the good one beside it still counts.
TEST_P(PlayerOptionsMalformed, IsReportedWithFileAndFieldAndFallsBackToTheDefault) {
    const BadCase& c = GetParam();
    std::string text = c.text;
    if (std::string(c.name) == "TooDeep") text = std::string(300, '[') + std::string(300, ']');
    // A good field beside the bad one, of another key.
    const bool vsyncRow = text.find("vsync") != std::string::npos;
    // For example, {"volume": 1} becomes {"vsync": false, "volume": 1}. Rows about vsync get
    // quality instead, since a repeated key would blur which value counts.
    if (!c.damaged) text.insert(1, vsyncRow ? "\"quality\": \"high\", " : "\"vsync\": false, ");
    PlayerOptionValues defaults;
    // The fallback must be the defaults passed in: the row with frameCap 75 has to end at 30, and
    // a damaged text has to leave out equal to these values.
    defaults.frameCap = 30;
    PlayerOptionValues out;
    std::vector<std::string> problems;
    const bool parsed = PlayerOptions::Parse(text, "/home/p/options.json", defaults, out, problems);
    EXPECT_EQ(parsed, !c.damaged);
    // Stops the test here when the list is empty, since the next checks index its first entry.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(c.message), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("/home/p/options.json"), std::string::npos) << problems[0];
    PlayerOptionValues expected = defaults;
    if (!c.damaged && vsyncRow) expected.quality = QualityPreset::High;
    if (!c.damaged && !vsyncRow) expected.vsync = false;
    EXPECT_EQ(out, expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, PlayerOptionsMalformed, testing::ValuesIn(kBadCases), test::CaseName());

}  // namespace
}  // namespace ms
