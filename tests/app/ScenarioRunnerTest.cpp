/*
 * Runs small JSON scenarios through ScenarioRunner and checks the text it writes, its pass and
 * fail counts and its status. Scenario files go through RunFiles, which gives 0 when every check
 * passes, 1 when checks fail and 2 when a file is refused; inline texts go through RunText, whose
 * result says whether the scenario ran at all. A refusal leaves no check counted, while a step
 * that fails at run time writes a FAIL line and counts as a failure. Expected messages are mostly
 * compared word for word, so rewording one in the runner means changing it here too.
 */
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

// Splits on newlines, dropping them. A final newline adds no empty entry and an empty text gives
// an empty vector, so the size is the number of lines written.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Registers Counter before each test so that scenarios can name it in their paths, and keeps the
// log off stderr while a test runs. TearDown turns stderr back on, since that switch is static and
// would outlast the fixture.
struct ScenarioRunnerTest : ::testing::Test {
    void SetUp() override {
        RegisterComponent<Counter>();
        Log::SetStderr(false);
    }
    void TearDown() override { Log::SetStderr(true); }
    // Turns bare file names into full paths, runs them all in one runner and returns what went to
    // the output stream. The exit status is handed back only when the caller passes a pointer for
    // it.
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
    // Starts at a value the runner is not expected to return, so a status that was never written
    // cannot pass for success.
    int status = -1;
    const auto lines = Lines(Run({"pass.json"}, &status));
    ASSERT_FALSE(lines.empty());
    // The last line is the summary, so the loop stops one short of it. Writing the bound as i + 1
    // < size avoids the unsigned wrap that size - 1 would give on an empty vector.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("ok ", 0), 0u) << lines[i];
    // Each line but the last stands for one check, so four lines must end in "3 passed, 0 failed".
    EXPECT_EQ(lines.back(), std::to_string(lines.size() - 1) + " passed, 0 failed");
    EXPECT_EQ(status, 0);
}

TEST_F(ScenarioRunnerTest, FailedChecksSayWhatWasExpectedAndTheBrokenPathEndsTheScenario) {
    int status = -1;
    const auto lines = Lines(Run({"fail.json"}, &status));
    // Messages name the file by the path the runner was given, so the expected text is built from
    // the same full path.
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
    // Comparing the whole list also proves that steps 1 to 6 let the scenario go on after failing,
    // and that nothing but the summary follows the broken path in step 7, which counts as the
    // seventh failure.
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(status, 1);
}

TEST_F(ScenarioRunnerTest, AFileThatCannotBeReadRefusesTheWholeRunWithStatus2) {
    const std::string dir = std::string(MECHSHIFT_TEST_DIR) + "/app/scenarios/";
    // The unreadable path goes first and a good file second; the empty output below shows that the
    // good one was not run either.
    for (const std::string& unreadable : {dir + "missing.json", dir}) {  // absent, and a folder
        ScenarioRunner runner(std::string(MECHSHIFT_TEST_DIR) + "/app/data");
        std::ostringstream out, err;
        EXPECT_EQ(runner.RunFiles({unreadable, dir + "pass.json"}, out, err), 2) << unreadable;
        EXPECT_EQ(out.str(), "") << unreadable;
        const auto lines = Lines(err.str());
        ASSERT_EQ(lines.size(), 1u) << err.str();
        // Only the presence of the path is checked, not the rest of the wording.
        EXPECT_NE(lines[0].find(unreadable), std::string::npos) << lines[0];
    }
}

struct TextCase {
    const char* text;
    std::string expected;  // the one line the scenario writes (its start, for the out-of-range cases)
};

// The one line a text writes, with the runner's counts; nothing of the game runs for refused texts.
struct Outcome {
    std::vector<std::string> lines;
    // What RunText returned: false for a refused text, true once the scenario has run, even if its
    // steps failed.
    bool ran = false;
    int passed = 0;
    int failed = 0;
};

// Uses a new runner for each text, so the counts start from zero. "t.json" is only the label that
// messages carry; no such file is opened. RunText writes refusals to the same stream as results,
// which is why one list of lines serves both kinds of test.
Outcome RunOne(const std::string& text, long frameBudget = 10) {
    ScenarioRunner runner(std::string(MECHSHIFT_TEST_DIR) + "/app/data");
    runner.SetFrameBudget(frameBudget);
    std::ostringstream out;
    Outcome o;
    o.ran = runner.RunText(text, "t.json", out);
    o.lines = Lines(out.str());
    o.passed = runner.passed();
    o.failed = runner.failed();
    return o;
}

// A malformed file is refused whole before it runs, with one line naming the file, the step and the key.
TEST_F(ScenarioRunnerTest, MalformedFilesAreRefusedBeforeAnythingRuns) {
    // The outer object is level 1 and the first bracket, at column 11, is level 2. The 200th
    // bracket is therefore level 201, at column 210, which is the position the expected message
    // gives.
    const std::string deep = "{\"steps\": " + std::string(250, '[') + std::string(250, ']') + "}";
    // The three long texts check that messages shorten what they quote: 5000 characters come back
    // as the first 37 and "...", 40 in all.
    const std::string longKey = "{\"steps\": [{\"run\": 1, \"" + std::string(5000, 'k') + "\": 2}]}";
    const std::string longValue = "{\"steps\": [{\"run\": \"" + std::string(5000, 'v') + "\"}]}";
    const std::string longToken = "{\"steps\": [" + std::string(5000, 'x') + "]}";
    struct Case {
        std::string text;
        std::string expected;
    };
    // Errors in the JSON itself are placed by line and column, errors in its meaning by step and
    // key. Steps count from 1 but array entries from 0, so args[1] is the second argument. Limits
    // are tried just past their edge: 4294967296 is one above the largest seed, 10000001 frames is
    // one too many, and 1000.1 s at dt 0.0001 needs 10001000 frames.
    const std::vector<Case> cases = {
        {R"({"steps": [{"frames": 1}, {"expect": {"get": "Counter.count", "eq": 0}, "run": 5}]})",
         R"(t.json: step 2: two action keys, "run" and "expect": a step has one)"},
        {R"({"steps": [{"run": 1, "within": 2}]})", R"(t.json: step 1: unknown key "within" (a run step takes run))"},
        {R"({"steps": [{"run": "5"}]})", R"(t.json: step 1: run: expected seconds, a number of 0 or more, got string "5")"},
        {R"({"steps": [{"frames": 2.5}]})", "t.json: step 1: frames: expected a whole number of 0 or more, got number 2.5"},
        {R"({"steps": [{"call": "Counter.Add", "args": 4}]})", "t.json: step 1: args: expected an array of arguments, got number 4"},
        {R"({"steps": [{"call": "Counter.Add", "args": [1, null]}]})",
         "t.json: step 1: args[1]: expected a bool, number or string, got null"},
        {R"({"steps": [{"set": "Counter.step"}]})", R"(t.json: step 1: a set step needs "value")"},
        {R"({"steps": [{"keep": "n", "get": "Counter.count", "count": "Counter"}]})",
         R"(t.json: step 1: "get" and "count" together: a keep step takes one of get, count)"},
        {R"({"steps": [{"wait": 1}]})",
         "t.json: step 1: no action key: a step has one of run, frames, until, expect, call, set, press, hold, release, "
         "axis, pref, load, keep"},
        {R"({"steps": [{"expect": {"get": "Counter.count", "eq": 1, "ne": 2}}]})",
         R"(t.json: step 1: expect: "eq" and "ne" together: a get condition takes one of eq, ne, lt, le, gt, ge, same)"},
        {R"({"steps": [{"expect": {"all": [{"log": "x"}, {"pref": "Story", "eq": 1, "is": 1}]}}]})",
         R"(t.json: step 1: expect.all[1]: unknown key "is" (a pref condition takes pref, eq, ne, lt, le, gt, ge, tol))"},
        {R"({"steps": [{"until": {"get": 3, "eq": 1}}]})", "t.json: step 1: until.get: expected a string, got number 3"},
        {R"({"steps": [{"expect": {"get": "Counter.count", "eq": {"kept": "n", "minus": 1}}}]})",
         R"(t.json: step 1: expect.eq: unknown key "minus" (a value read at run time takes kept, plus))"},
        {R"({"scene": "Tiny", "seeds": 2, "steps": []})",
         R"(t.json: unknown key "seeds" (a scenario takes name, scene, prefs, seed, dt, steps))"},
        {R"({"dt": 0, "steps": []})", "t.json: dt: expected a step in seconds from 0.0001 to 1, got number 0"},
        {R"({"seed": 4294967296, "steps": []})",
         "t.json: seed: expected a whole number from 0 to 4294967295, got number 4294967296"},
        {R"({"dt": 1e-300, "steps": []})", "t.json: dt: expected a step in seconds from 0.0001 to 1, got number 1e-300"},
        {R"({"steps": [{"run": 1e300}]})",
         "t.json: step 1: run: needs more than 10000000 frames at dt 0.0166667, the most a step may run"},
        {R"({"dt": 0.0001, "steps": [{"frames": 10}, {"run": 1000.1}]})",
         "t.json: step 2: run: needs more than 10000000 frames at dt 0.0001, the most a step may run"},
        {R"({"steps": [{"frames": 10000001}]})",
         "t.json: step 1: frames: needs more than 10000000 frames at dt 0.0166667, the most a step may run"},
        {R"({"steps": [{"until": {"log": "x"}, "within": 1e300}]})",
         "t.json: step 1: within: needs more than 10000000 frames at dt 0.0166667, the most a step may run"},
        {R"({"prefs": {"Story": true}, "steps": []})", "t.json: prefs.Story: expected a whole number, got true"},
        {R"({"name": "no steps"})", R"(t.json: a scenario needs a "steps" array)"},
        {R"({"steps": [{"run": 1e400}]})", "t.json:1:20: number overflow parsing '1e400'"},
        {"{\"steps\": [{\"run\": 1},\n  {\"frames\" 2}]}",
         "t.json:2:13: syntax error while parsing object separator - unexpected number literal; expected ':'"},
        {deep, "t.json:1:210: nesting deeper than 200 levels"},
        {longKey, "t.json: step 1: unknown key \"" + std::string(37, 'k') + "...\" (a run step takes run)"},
        {longValue, "t.json: step 1: run: expected seconds, a number of 0 or more, got string \"" + std::string(37, 'v') + "...\""},
    };
    for (const Case& c : cases) {
        const Outcome o = RunOne(c.text);
        // Some texts are thousands of characters long, so failure messages show only their first
        // 200.
        EXPECT_FALSE(o.ran) << c.text.substr(0, 200);
        ASSERT_EQ(o.lines.size(), 1u) << c.text.substr(0, 200);
        EXPECT_EQ(o.lines[0], c.expected) << c.text.substr(0, 200);
        // A refusal is not a failed check: neither count may move.
        EXPECT_EQ(o.passed + o.failed, 0) << c.text.substr(0, 200);
    }
    // A parse error quotes what it read, never all of it.
    const Outcome o = RunOne(longToken);
    ASSERT_EQ(o.lines.size(), 1u);
    // The bad token starts right after the 11 characters of {"steps": [ and so at column 12. Only
    // the position is fixed here; the wording after it is left open.
    EXPECT_EQ(o.lines[0].rfind("t.json:1:12: ", 0), 0u) << o.lines[0].substr(0, 200);
    EXPECT_LT(o.lines[0].size(), 200u) << o.lines[0].substr(0, 200);
}

TEST_F(ScenarioRunnerTest, ARefusedFileStopsTheWholeRunWithStatus2) {
    std::vector<std::string> files;
    // The good file comes first this time, so the empty output proves that all files are checked
    // before the first one runs.
    for (const char* n : {"pass.json", "two_actions.json"}) files.push_back(std::string(MECHSHIFT_TEST_DIR) + "/app/scenarios/" + n);
    ScenarioRunner runner(std::string(MECHSHIFT_TEST_DIR) + "/app/data");
    std::ostringstream out, err;
    EXPECT_EQ(runner.RunFiles(files, out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), files[1] + ": step 2: two action keys, \"run\" and \"expect\": a step has one\n");
}

// Operations of any arity: the overload is chosen by the number of arguments, each converted in turn.
TEST_F(ScenarioRunnerTest, CallsFailTheirStepWhenNoOverloadFits) {
    const std::string p = "FAIL t.json step 1: ";
    // These texts are well formed and so are not refused; the calls fail only when the step runs.
    // With [2, "x"] the count picks the two-argument Add, and then the second value cannot become
    // an int.
    const std::vector<TextCase> cases = {
        {R"({"scene": "Tiny", "steps": [{"call": "Counter.Add", "args": [1, 2, 3]}]})",
         p + "Counter.Add takes 1 or 2 arguments, not 3 arguments"},
        {R"({"scene": "Tiny", "steps": [{"call": "Counter.Add", "args": [2, "x"]}]})",
         p + "Counter.Add takes int, int: argument 2 is \"x\""},
        {R"({"scene": "Tiny", "steps": [{"call": "Counter.Bump", "args": [1]}]})",
         p + "Counter.Bump takes 0 arguments, not 1 argument"},
        {R"({"scene": "Tiny", "steps": [{"call": "Counter.Nothing"}]})", p + "Counter has no operation 'Nothing'"},
    };
    for (const TextCase& c : cases) {
        const Outcome o = RunOne(c.text);
        EXPECT_TRUE(o.ran) << c.text;
        // RunText adds no summary line, so the one failing step is the entire output.
        EXPECT_EQ(o.lines, std::vector<std::string>{c.expected}) << c.text;
    }
}

// Numbers no count, frame or argument can hold fail their step with a line instead of misbehaving.
TEST_F(ScenarioRunnerTest, OutOfRangeNumbersFailTheirStep) {
    const std::string p = "FAIL t.json step 1: ";
    // 1e10 does not fit an int, and a minimum of 1e30 is held at 18446744073709551615, the largest
    // 64-bit count. The frame cases pass the limit of 10000000 for one step but not the budget of
    // 10 set below: 1000 s at the default dt of 1/60 is 60000 frames, and 11 is one too many.
    const std::vector<TextCase> cases = {
        {R"({"scene": "Tiny", "steps": [{"call": "Counter.Add", "args": [1e10]}]})", p + "Counter.Add takes int: argument 1 is 1"},
        {R"({"scene": "Tiny", "steps": [{"expect": {"log": "x", "count": -1.5}}]})", p + "log \"x\" expected count -1.5 got 0"},
        {R"({"scene": "Tiny", "steps": [{"expect": {"log": "x", "min": 1e30}}]})",
         p + "log \"x\" expected at least 18446744073709551615 got 0"},
        {R"({"scene": "Tiny", "steps": [{"run": 1000}]})", p + "the scenario runs past its budget of 10 frames"},
        {R"({"scene": "Tiny", "steps": [{"frames": 11}]})", p + "the scenario runs past its budget of 10 frames"},
        {R"({"scene": "Tiny", "steps": [{"until": {"get": "Counter.late", "eq": true}, "within": 1000}]})",
         p + "the scenario runs past its budget of 10 frames"},
    };
    for (const TextCase& c : cases) {
        ScenarioRunner runner(std::string(MECHSHIFT_TEST_DIR) + "/app/data");
        runner.SetFrameBudget(10);
        std::ostringstream out;
        runner.RunText(c.text, "t.json", out);
        const auto lines = Lines(out.str());
        ASSERT_EQ(lines.size(), 1u) << c.text << "\n" << out.str();
        // Matches only the start of the line, because the expected text for 1e10 stops after its
        // first digit and leaves open how the number is printed.
        EXPECT_EQ(lines[0].rfind(c.expected, 0), 0u) << c.text << "\n" << lines[0];
        EXPECT_EQ(runner.failed(), 1) << c.text;
    }
}

TEST_F(ScenarioRunnerTest, StepsWithinTheFrameBudgetRun) {
    ScenarioRunner runner(std::string(MECHSHIFT_TEST_DIR) + "/app/data");
    runner.SetFrameBudget(10);
    std::ostringstream out;
    // 4 frames plus 0.1 s at 1/60, which is 6 frames, use up the budget of 10 exactly, so reaching
    // it is allowed. Only the expect step writes a line and counts as passed.
    runner.RunText(R"({"scene": "Tiny", "steps": [{"frames": 4}, {"run": 0.1}, {"expect": {"get": "Counter.started", "eq": true}}]})",
                   "t.json", out);
    EXPECT_EQ(out.str(), "ok t.json step 3\n");
    EXPECT_EQ(runner.passed(), 1);
}

}  // namespace
}  // namespace ms
