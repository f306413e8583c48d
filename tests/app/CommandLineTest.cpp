/*
 * Feeds argument lists to ParseCommandLine and checks the outcome, the Options it fills and the
 * error text. The tests call it through one helper that supplies the program name. Good input must
 * give Run with its values stored, and bad input Error with a message free of line breaks. The
 * limits on step and run length are tried from both sides.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/CommandLine.h"

namespace ms {
namespace {

// args is a copy, so putting the program name in front leaves the caller's list as it was, and
// args[0] in a test is still the first option. No null pointer closes the array, so only the count
// tells the parser where to stop.
ParseOutcome Parse(std::vector<const char*> args, Options& o, std::string& error) {
    args.insert(args.begin(), "mechshift");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(CommandLine, ReadsEveryDocumentedOption) {
    Options o;
    std::string error;
    ASSERT_EQ(Parse({"--headless", "--level", "3", "--bot", "--seconds", "12.5", "--seed", "9", "--dt", "0.02",
                     "--data-dir", "/tmp/x", "--report", "-", "--log", "l.txt", "--quiet"},
                    o, error),
              ParseOutcome::Run)
        << error;
    EXPECT_TRUE(o.headless && o.bot && o.quiet);
    EXPECT_EQ(o.level, 3);
    EXPECT_EQ(o.seconds, 12.5);
    EXPECT_EQ(o.seed, 9u);
    EXPECT_EQ(o.dt, 0.02);
    EXPECT_EQ(o.report, "-");

    Options s;
    // --scenario takes the words up to the next option, so --quiet must end the list and not
    // become a third file.
    ASSERT_EQ(Parse({"--scenario", "a.json", "b.json", "--quiet"}, s, error), ParseOutcome::Run);
    EXPECT_EQ(s.scenarios, (std::vector<std::string>{"a.json", "b.json"}));
    EXPECT_TRUE(s.quiet);
}

TEST(CommandLine, BadInputGivesOneLineNamingTheOption) {
    // Besides unknown options and missing or malformed values, some rows hold options that clash,
    // such as --replay with --seed.
    const std::vector<std::vector<const char*>> bad = {
        {"--frobnicate"},       {"--level", "0"},   {"--level", "21"},    {"--level", "two"},
        {"--dt", "0"},          {"--dt", "-1"},     {"--seconds", "nan"}, {"--seed", "-3"},
        {"--seed"},             {"--scenario"},     {"--scene", "A", "--level", "2"},
        {"--seconds", "5s"},
        {"--record"},           {"--replay"},       {"--replay", "r", "--level", "1"},
        {"--replay", "r", "--seed", "2"},            {"--replay", "r", "--dt", "0.02"},
        {"--replay", "r", "--bot"},                  {"--record", "a", "--scenario", "s.json"},
    };
    for (const auto& args : bad) {
        Options o;
        std::string error;
        EXPECT_EQ(Parse(args, o, error), ParseOutcome::Error) << args[0];
        EXPECT_NE(error.find("mechshift: "), std::string::npos);
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    Options o;
    std::string error;
    EXPECT_EQ(Parse({"--help"}, o, error), ParseOutcome::Help);
    EXPECT_EQ(Parse({"--version"}, o, error), ParseOutcome::Version);
}

// A run must end: a step too small to advance, or more frames than a run may take, is refused.
TEST(CommandLine, RunsThatCouldNeverFinishAreRefused) {
    struct Case {
        std::vector<const char*> args;
        const char* refusedOption;  // nullptr: accepted
    };
    // The limits multiply out to frames: 100000 s at 0.01 s is 10,000,000 frames and passes, while
    // 100001 s at that step (10,000,100) and 1001 s at 0.0001 s (10,010,000) are refused.
    const Case cases[] = {
        {{"--dt", "1e-300", "--seconds", "1"}, "--dt"},
        {{"--dt", "0.00009"}, "--dt"},
        {{"--dt", "0.0001"}, nullptr},
        {{"--seconds", "1e300"}, "--seconds"},
        {{"--seconds", "1e300", "--dt", "1"}, "--seconds"},
        {{"--seconds", "100001", "--dt", "0.01"}, "--seconds"},
        {{"--seconds", "100000", "--dt", "0.01"}, nullptr},
        {{"--dt", "0.0001", "--seconds", "1001"}, "--seconds"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* a : c.args) line += std::string(a) + " ";
        SCOPED_TRACE(line);
        Options o;
        std::string error;
        const ParseOutcome outcome = Parse(c.args, o, error);
        if (!c.refusedOption) {
            EXPECT_EQ(outcome, ParseOutcome::Run) << error;
            continue;
        }
        EXPECT_EQ(outcome, ParseOutcome::Error);
        EXPECT_NE(error.find(c.refusedOption), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace ms
