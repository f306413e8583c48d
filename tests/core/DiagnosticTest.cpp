/*
 * Checks how the log folds repeated diagnostics: the first copy of a line is written at once,
 * later copies are counted, and a report turns the count into one extra line. The tests log
 * through Log::Diagnostic, Log::Write or the MS_FAIL_COND macros, then compare the lines added
 * since a mark. The log outlives a single test, so the fixture flushes old counts before it takes
 * the mark. The last test lets the engine trigger the reports itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestComponents.h"
#include "platform/core/Diagnostic.h"

namespace ms {
namespace {

using Lines = std::vector<std::string>;

// Starts from an empty fold table, so that diagnostics of earlier tests in this program do not count.
struct LogFixture : ::testing::Test {
    void SetUp() override {
        // Pending counts are flushed before the mark is taken, because the flush may itself write
        // lines, which would otherwise show up in NewLines().
        Log::SetStderr(false);
        Log::ReportRepeats();
        mark = Log::LineCount();
    }
    void TearDown() override { Log::SetStderr(true); }
    Lines NewLines() const { return Log::LinesSince(mark); }
    std::size_t mark = 0;
};

using DiagnosticLog = LogFixture;

TEST_F(DiagnosticLog, ARepeatIsWrittenOnceAndCountedWhenReported) {
    const std::string line = "AudioSource.Play on 'StoryText': the source is disabled or inactive and cannot play";
    // 257 calls give one written line and 256 counted ones.
    for (int i = 0; i < 257; ++i) Log::Diagnostic(line);
    EXPECT_EQ(NewLines(), Lines{line});

    Log::ReportRepeats();
    EXPECT_EQ(NewLines(), (Lines{line, line + " (repeated 256 more times)"}));

    // A report starts afresh: the next copy is written in full, and nothing is pending.
    Log::Diagnostic(line);
    // The count is 0 here, so this report adds no line and the list ends with the fresh copy.
    Log::ReportRepeats();
    EXPECT_EQ(NewLines(), (Lines{line, line + " (repeated 256 more times)", line}));
}

TEST_F(DiagnosticLog, GameLinesAreWrittenEveryTime) {
    for (int i = 0; i < 3; ++i) Log::Write("Fired Whack Punch");
    Log::Diagnostic("Fired Whack Punch");  // the same text as a diagnostic does not fold the game's copies
    Log::Diagnostic("Fired Whack Punch");
    Log::ReportRepeats();
    // Three game lines plus the first diagnostic make four; the second diagnostic is folded, and
    // its count line does not match the text.
    EXPECT_EQ(Log::CountSince(mark, "Fired Whack Punch"), 4u);
    EXPECT_EQ(NewLines().back(), "Fired Whack Punch (repeated 1 more time)");
}

TEST_F(DiagnosticLog, CountsAreReportedInTheOrderTheLinesFirstCame) {
    for (const char* line : {"b: two", "a: one", "b: two", "c: once", "a: one", "b: two"}) Log::Diagnostic(line);
    Log::Write("between");
    Log::ReportRepeats();
    EXPECT_EQ(NewLines(), (Lines{"b: two", "a: one", "c: once", "between", "b: two (repeated 2 more times)",
                                 "a: one (repeated 1 more time)"}));
}

TEST_F(DiagnosticLog, LongRunsOfRepeatsAreCountedAtGrowingIntervals) {
    const std::string line = "PhysicsWorld: Step needs a positive time step (got 0.000000)";
    // The counts are those since the last count line, not totals: 11006 calls split into 1
    // written, 1000, 10000 and 5 still pending.
    for (int i = 0; i < 1 + 1000 + 10000 + 5; ++i) Log::Diagnostic(line);
    EXPECT_EQ(NewLines(), (Lines{line, line + " (repeated 1000 more times)", line + " (repeated 10000 more times)"}));
    Log::ReportRepeats();
    EXPECT_EQ(NewLines().back(), line + " (repeated 5 more times)");
}

TEST_F(DiagnosticLog, LinesThatDifferEveryTimeStopBeingTrackedButAreStillWritten) {
    for (int i = 0; i < 3000; ++i) Log::Diagnostic("got " + std::to_string(i));
    Log::Diagnostic("got 2999");  // past the table's size: written again rather than counted
    Log::Diagnostic("got 0");     // tracked: counted
    Log::ReportRepeats();
    const Lines lines = NewLines();
    // 3000 distinct lines, one rewritten "got 2999" and one count line for "got 0" make 3002.
    ASSERT_EQ(lines.size(), 3002u);
    EXPECT_EQ(lines[3000], "got 2999");
    EXPECT_EQ(lines[3001], "got 0 (repeated 1 more time)");
}

// The check-log-return helpers, on the calling function's side.
int built = 0;
std::string Message() {
    ++built;
    return "value must be positive";
}
void SetValue(int v, int& out) {
    // Returns before the assignment when the check fails, so the caller's value stays as it was.
    MS_FAIL_COND(v <= 0, "Widget", Message());
    out = v;
}
int Halve(int v) {
    MS_FAIL_COND_V(v % 2 != 0, -1, "Widget", Message());
    return v / 2;
}

TEST_F(DiagnosticLog, FailCondLogsWithTheSubsystemAndReturns) {
    built = 0;
    int out = 7;
    SetValue(3, out);
    EXPECT_EQ(Halve(8), 4);
    EXPECT_EQ(built, 0) << "the message is built only when the check fails";
    EXPECT_TRUE(NewLines().empty());

    // Folding goes by the text and not by the place of the call: the two failures here and the one
    // in Halve share one line, so one is written and two are counted.
    SetValue(-1, out);
    SetValue(0, out);
    EXPECT_EQ(out, 3);
    EXPECT_EQ(Halve(5), -1);
    Log::ReportRepeats();
    EXPECT_EQ(NewLines(),
              (Lines{"Widget: value must be positive", "Widget: value must be positive (repeated 2 more times)"}));
}

TEST_F(DiagnosticLog, TheEngineReportsCountsWhenASceneGoesAndAtItsEnd) {
    {
        // The inner scope ends the engine before the last checks, since its end must report the
        // counts still pending for 'p'.
        test::EngineFixture f;
        GameObject* o = f.scene().CreateObject("o");
        // Asking to remove a Transform is refused with a diagnostic, so four calls give one line
        // and a count of 3.
        for (int i = 0; i < 4; ++i) Destroy(&o->transform());
        EXPECT_EQ(NewLines().size(), 1u);
        f.engine.NewScene("Next");
        const Lines afterChange = NewLines();
        ASSERT_EQ(afterChange.size(), 2u);
        EXPECT_EQ(afterChange[1], afterChange[0] + " (repeated 3 more times)");

        GameObject* p = f.scene().CreateObject("p");
        Destroy(&p->transform());
        Destroy(&p->transform());
    }
    const Lines lines = NewLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "Destroy: the Transform of 'p' cannot be removed; remove the object");
    EXPECT_EQ(lines[3], lines[2] + " (repeated 1 more time)");
}

}  // namespace
}  // namespace ms
