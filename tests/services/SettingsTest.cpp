/*
 * Checks how Settings loads a JSON file: the shipped file, the error texts, the defaults and what
 * a failed load leaves behind. Apart from the shipped file, each test writes its own JSON to a
 * temporary folder, calls Load and then looks at Get, Display or the error string. A load is
 * expected to take effect as a whole or not at all.
 */
#include "platform/services/Settings.h"

#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/services/UrlOpener.h"

namespace ms {
namespace {

using test::TempDir;

TEST(Settings, ShippedFileHoldsEveryAddressAsAnOpenableUrl) {
    Settings settings;
    std::string error;
    ASSERT_TRUE(settings.Load(std::string(MECHSHIFT_TEST_DATA_DIR) + "/settings.json", &error)) << error;
    for (const char* key : {"makerStorePage", "gameStorePage", "privacyPolicy", "termsAndConditions"}) {
        const std::string url = settings.Get(key);
        // rfind with position 0 matches only at the start, so this is a prefix test.
        EXPECT_EQ(url.rfind("https://", 0), 0u) << key << " = " << url;
        EXPECT_TRUE(UrlOpener::IsAllowed(url)) << key << " = " << url;
    }
    EXPECT_EQ(settings.Get("noSuchKey"), "");
    // Both values equal the defaults, so these checks hold whether the file sets them or leaves
    // them out.
    EXPECT_TRUE(settings.Display().vsync);
    EXPECT_EQ(settings.Display().maxFramesPerSecond, 60);
}

TEST(Settings, ErrorsNameTheFileAndWhereItWentWrong) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;  // after the path
    };
    // Positions are line:column, counted from 1. In the nesting case the object is level 1 and its
    // text before the first bracket takes 6 columns, so the 200th bracket is level 201 and stands
    // at column 206. The overflow is reported where the number starts, column 7. Files that parse
    // but hold a wrong type or value give the key, or the type found, in place of a position.
    const std::vector<Case> cases = {
        {"missing comma", "{\n  \"gameStorePage\": \"https://example.com/a\"\n  \"privacyPolicy\": \"b\"\n}",
         ":3:17: syntax error"},  // the end of the token that should not be there
        {"trailing comma", "{\"a\": \"x\",}", ":1:11: syntax error"},
        {"bad literal", "{\n\n    \"a\": tru\n}", ":3:"},
        {"unterminated text", "{\"a\": \"abc", ":1:"},
        {"empty file", "", ":1:1: syntax error"},
        // A number past the range of a double used to end the program.
        {"number past double", "{\"a\": 1e400}", ":1:7: number overflow parsing '1e400'"},
        {"binary bytes", "{\"a\": \"\x01\xff\"}", ":1:8: syntax error"},
        {"nesting past the limit", "{\"a\": " + std::string(1000, '['), ":1:206: nesting deeper than 200 levels"},
        {"not an object", "[\"https://example.com\"]", ": expected a JSON object of text values, found array"},
        {"number value", "{\"privacyPolicy\": 3}", ": value of \"privacyPolicy\" must be text, found number"},
        {"nested object", "{\"a\": {\"b\": \"c\"}}", ": value of \"a\" must be text, found object"},
        {"vsync as text", "{\"vsync\": \"yes\"}", ": value of \"vsync\" must be true or false, found \"yes\""},
        {"cap too low", "{\"frameRateCap\": 5}", ": value of \"frameRateCap\" must be 0 (no cap) or a whole number from 10 to 1000, found 5"},
        {"cap negative", "{\"frameRateCap\": -60}", ": value of \"frameRateCap\" must be 0 (no cap) or a whole number from 10 to 1000, found -60"},
        {"cap fractional", "{\"frameRateCap\": 59.94}", ": value of \"frameRateCap\" must be 0 (no cap) or a whole number from 10 to 1000, found 59.94"},
        {"cap as text", "{\"frameRateCap\": \"60\"}", ": value of \"frameRateCap\" must be 0 (no cap) or a whole number from 10 to 1000, found \"60\""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "settings.json";
        test::WriteFile(path, c.text);
        Settings settings;
        std::string error;
        EXPECT_FALSE(settings.Load(path, &error));
        // Only the start has to match, so a case may stop at ":3:" and leave the parser's column
        // and wording open.
        EXPECT_EQ(error.rfind(path + c.expected, 0), 0u) << error;
        // The error must be one line of printable ASCII even when the file holds raw bytes such as
        // 0x01 and 0xff, so those have to be escaped before they are quoted.
        for (const char ch : error) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << error;
    }
}

TEST(Settings, DisplaySettingsTakeTheirDefaultsWhenLeftOut) {
    TempDir dir;
    test::WriteFile(dir / "some.json", "{\"frameRateCap\": 0}");
    test::WriteFile(dir / "none.json", "{}");
    Settings settings;
    ASSERT_TRUE(settings.Load(dir / "some.json", nullptr));
    // 0 is a real value meaning no cap and must not be taken for a missing key.
    EXPECT_EQ(settings.Display().maxFramesPerSecond, 0);
    EXPECT_TRUE(settings.Display().vsync);
    // The same object is loaded again: the cap goes from 0 back to 60, so defaults apply afresh to
    // each load and do not carry over from the last one.
    ASSERT_TRUE(settings.Load(dir / "none.json", nullptr));
    EXPECT_EQ(settings.Display().maxFramesPerSecond, 60);
}

TEST(Settings, FailedLoadKeepsThePreviousValues) {
    TempDir dir;
    // vsync is false here because the default is true; a failed load that reset the settings would
    // show.
    test::WriteFile(dir / "good.json", "{\"gameStorePage\": \"https://example.com/game\", \"vsync\": false}");
    test::WriteFile(dir / "bad.json", "{\"gameStorePage\": ");
    Settings settings;
    ASSERT_TRUE(settings.Load(dir / "good.json", nullptr));
    std::string error;
    EXPECT_FALSE(settings.Load(dir / "bad.json", &error));
    EXPECT_FALSE(settings.Load(dir / "missing.json", &error));
    // The string still held the error for bad.json, so Load must replace the text and not append
    // to it.
    EXPECT_EQ(error.rfind(dir / "missing.json", 0), 0u) << error;
    test::WriteFile(dir / "badcap.json", "{\"frameRateCap\": 2}");
    EXPECT_FALSE(settings.Load(dir / "badcap.json", &error));
    EXPECT_EQ(settings.Get("gameStorePage"), "https://example.com/game");
    EXPECT_FALSE(settings.Display().vsync);
    EXPECT_EQ(settings.Display().maxFramesPerSecond, 60);
}

}  // namespace
}  // namespace ms
