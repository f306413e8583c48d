#include <gtest/gtest.h>

#include <sstream>

#include "ScenarioCounter.h"
#include "app/GameSession.h"
#include "app/ScenarioRunner.h"
#include "platform/core/Bind.h"
#include "platform/core/Log.h"

namespace ms {
namespace {

using test::Counter;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

struct ScenarioRunnerTest : ::testing::Test {
    void SetUp() override {
        RegisterComponent<Counter>();
        Log::SetStderr(false);
    }
    void TearDown() override { Log::SetStderr(true); }
    std::string Run(const std::vector<std::string>& names, int* status = nullptr) {
        std::vector<std::string> files;
        for (const auto& n : names) files.push_back(std::string(MECHSHIFT_TEST_DIR) + "/app/scenarios/" + n);
        ScenarioRunner runner(std::string(MECHSHIFT_TEST_DIR) + "/app/data");
        std::ostringstream out;
        const int rc = runner.RunFiles(files, out);
        if (status) *status = rc;
        return out.str();
    }
};

TEST_F(ScenarioRunnerTest, APassingFileReportsEveryCheck) {
    int status = -1;
    const auto lines = Lines(Run({"pass.json"}, &status));
    ASSERT_FALSE(lines.empty());
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("ok ", 0), 0u) << lines[i];
    EXPECT_EQ(lines.back(), std::to_string(lines.size() - 1) + " passed, 0 failed");
    EXPECT_EQ(status, 0);
}

TEST_F(ScenarioRunnerTest, FailedChecksSayWhatWasExpectedAndTheBrokenPathEndsTheScenario) {
    int status = -1;
    const auto lines = Lines(Run({"fail.json"}, &status));
    const std::string f = std::string(MECHSHIFT_TEST_DIR) + "/app/scenarios/fail.json";
    const std::vector<std::string> expected = {
        "FAIL " + f + " step 1: Counter.count expected 1 got 0",
        "FAIL " + f + " step 2: until Counter.late expected true within 0.50 s got false",
        "FAIL " + f + " step 3: log \"never written\" expected at least 1 got 0",
        "FAIL " + f + " step 4: analytics \"Level 9 Won\" expected count 1 got 0",
        "FAIL " + f + " step 5: pref \"CurrentLevel\" expected gt 0 got 0",
        "FAIL " + f + " step 6: count Counter expected 2 got 1",
        "FAIL " + f + " step 7: path 'Counter.nothing' breaks at segment 'nothing': Counter has no field or value of that name",
        "0 passed, 7 failed",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(status, 1);
}

TEST_F(ScenarioRunnerTest, UnreadableFilesFailAndTheClosingLineCountsAllFiles) {
    int status = -1;
    const auto lines = Lines(Run({"missing.json", "pass.json"}, &status));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines.front().find("missing.json step 0: cannot read the scenario file"), std::string::npos) << lines.front();
    EXPECT_NE(lines.back().find(" passed, 1 failed"), std::string::npos) << lines.back();
    EXPECT_EQ(status, 1);
}

struct TextCase {
    const char* text;
    std::string expected;  // the one line the scenario writes
};

// Numbers no count, frame or argument can hold fail their step with a line instead of misbehaving.
TEST_F(ScenarioRunnerTest, OutOfRangeNumbersFailTheirStep) {
    const std::string p = "FAIL t.json step 1: ";
    const std::vector<TextCase> cases = {
        {R"({"steps": [{"run": 1e400}]})", "FAIL t.json step 0: not valid JSON: "},
        {R"({"scene": "Tiny", "steps": [{"call": "Counter.Add", "args": [1e10]}]})", p + "Counter.Add takes int, not "},
        {R"({"scene": "Tiny", "steps": [{"expect": {"log": "x", "count": -1.5}}]})", p + "log \"x\" expected count -1.5 got 0"},
        {R"({"scene": "Tiny", "steps": [{"expect": {"log": "x", "min": 1e30}}]})",
         p + "log \"x\" expected at least 18446744073709551615 got 0"},
        {R"({"scene": "Tiny", "steps": [{"run": 1e300}]})", p + "the scenario runs past its budget of 10 frames"},
        {R"({"scene": "Tiny", "steps": [{"frames": 11}]})", p + "the scenario runs past its budget of 10 frames"},
        {R"({"scene": "Tiny", "steps": [{"until": {"get": "Counter.late", "eq": true}, "within": 1e300}]})",
         p + "the scenario runs past its budget of 10 frames"},
    };
    for (const TextCase& c : cases) {
        ScenarioRunner runner(std::string(MECHSHIFT_TEST_DIR) + "/app/data");
        runner.SetFrameBudget(10);
        std::ostringstream out;
        runner.RunText(c.text, "t.json", out);
        const auto lines = Lines(out.str());
        ASSERT_EQ(lines.size(), 1u) << c.text << "\n" << out.str();
        EXPECT_EQ(lines[0].rfind(c.expected, 0), 0u) << c.text << "\n" << lines[0];
        EXPECT_EQ(runner.failed(), 1) << c.text;
    }
}

TEST_F(ScenarioRunnerTest, StepsWithinTheFrameBudgetRun) {
    ScenarioRunner runner(std::string(MECHSHIFT_TEST_DIR) + "/app/data");
    runner.SetFrameBudget(10);
    std::ostringstream out;
    runner.RunText(R"({"scene": "Tiny", "steps": [{"frames": 4}, {"run": 0.1}, {"expect": {"get": "Counter.started", "eq": true}}]})",
                   "t.json", out);
    EXPECT_EQ(out.str(), "ok t.json step 3\n");
    EXPECT_EQ(runner.passed(), 1);
}

}  // namespace
}  // namespace ms
