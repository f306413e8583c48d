/*
 * Checks the Analytics service through its three traces: the JSON lines in analytics.jsonl, the
 * lines in the log and the events counted in memory. Each test configures a service, mostly on a
 * temporary folder, sends progression events and compares what was left behind. Log cursors taken
 * just before a step separate its lines from earlier ones. The file cases show that trouble with
 * the disk costs one log line and leaves the counting intact.
 */
#include "platform/services/Analytics.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <vector>

#include "TempDir.h"
#include "platform/core/Log.h"

namespace ms {
namespace {

using test::TempDir;

// Splits at newlines and drops them. The newline that ends the last record adds no empty entry, so
// the size is the number of records.
std::vector<std::string> FileLines(const std::string& path) {
    std::istringstream in(test::ReadFile(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// timegm reads the fields as UTC. mktime would take them as local time and shift the result by the
// machine's time zone.
std::time_t ParseUtc(const std::string& iso) {
    std::tm parts{};
    strptime(iso.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return timegm(&parts);
}

TEST(Analytics, EventIsOneFlushedJsonLineAndOneLogLine) {
    TempDir dir;
    Analytics analytics;
    analytics.Configure(dir.Path());
    analytics.Initialize();
    const std::size_t cursor = Log::LineCount();
    // Both clock readings and the written stamp are whole seconds, so the stamp must lie between
    // them, ends included.
    const std::time_t before = std::time(nullptr);
    analytics.ProgressionEvent("start", "Level 0 Start");

    EXPECT_EQ(Log::LinesSince(cursor), std::vector<std::string>{"Analytics: start Level 0 Start"});
    // Read while the service is still open: the line must already be on disk.
    const std::vector<std::string> lines = FileLines(dir / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    // The pattern fixes the key order and spacing of the text, while the parse below shows that it
    // is also valid JSON.
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(R"(\{"time": "\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", "status": "start", "name": "Level 0 Start"\})")))
        << lines[0];
    const auto event = nlohmann::json::parse(lines[0]);
    const std::time_t when = ParseUtc(event["time"].get<std::string>());
    EXPECT_GE(when, before);
    EXPECT_LE(when, std::time(nullptr));
}

TEST(Analytics, AwkwardNamesStayOneValidJsonLineEach) {
    // Each pair holds the name sent and the name expected after parsing. They differ only for the
    // byte 0xFF, which is never valid in UTF-8 and comes back as the replacement character U+FFFD.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"say \"hi\"", "say \"hi\""},
        {"back\\slash", "back\\slash"},
        {"two\nlines", "two\nlines"},
        {"tab\tand bell\a", "tab\tand bell\a"},
        {"Zoë 関卡", "Zoë 関卡"},
        {"bad \xff utf8", "bad \xEF\xBF\xBD utf8"},
        {"", ""},
    };
    TempDir dir;
    Analytics analytics;
    analytics.Configure(dir.Path());
    analytics.Initialize();
    const std::size_t cursor = Log::LineCount();
    for (const auto& [name, expected] : cases) analytics.ProgressionEvent("complete", name);

    const std::vector<std::string> lines = FileLines(dir / "analytics.jsonl");
    // A raw newline in a name would split its record and raise this count. It has to hold before
    // the lines are indexed by case.
    ASSERT_EQ(lines.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto event = nlohmann::json::parse(lines[i]);
        EXPECT_EQ(event["name"], cases[i].second) << lines[i];
        EXPECT_EQ(event["status"], "complete");
    }
    // One log line per event, whatever the name holds.
    for (const std::string& line : Log::LinesSince(cursor)) EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(Log::LinesSince(cursor).size(), cases.size());
}

TEST(Analytics, EventBeforeInitializeIsRecordedWithAWarning) {
    TempDir dir;
    Analytics analytics;
    analytics.Configure(dir.Path());
    std::size_t cursor = Log::LineCount();
    analytics.ProgressionEvent("start", "Level 1 Start");
    std::vector<std::string> lines = Log::LinesSince(cursor);
    // The warning comes first, then the usual event line; the event is still written and counted.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("warning"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("Level 1 Start"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "Analytics: start Level 1 Start");
    EXPECT_EQ(FileLines(dir / "analytics.jsonl").size(), 1u);
    EXPECT_EQ(analytics.CountSince(0, "Level 1 Start"), 1u);

    analytics.Initialize();
    cursor = Log::LineCount();
    analytics.ProgressionEvent("start", "Level 1 Start");
    EXPECT_EQ(Log::LinesSince(cursor), std::vector<std::string>{"Analytics: start Level 1 Start"});
}

TEST(Analytics, CountsEventsByNameFromACursor) {
    Analytics analytics;  // counting works without a data folder
    analytics.Initialize();
    analytics.ProgressionEvent("start", "Level 0 Start");
    analytics.ProgressionEvent("complete", "Level 0 Complete");
    // The number of events so far serves as a cursor: counting from 2 skips the first two events,
    // so two of the three equal starts remain.
    const std::size_t cursor = analytics.EventCount();
    EXPECT_EQ(cursor, 2u);
    analytics.ProgressionEvent("start", "Level 0 Start");
    analytics.ProgressionEvent("start", "Level 0 Start");

    EXPECT_EQ(analytics.EventCount(), 4u);
    EXPECT_EQ(analytics.CountSince(0, "Level 0 Start"), 3u);
    EXPECT_EQ(analytics.CountSince(cursor, "Level 0 Start"), 2u);
    EXPECT_EQ(analytics.CountSince(cursor, "Level 0 Complete"), 0u);
    // A cursor beyond the last event counts nothing.
    EXPECT_EQ(analytics.CountSince(99, "Level 0 Start"), 0u);
    // Names are compared whole, so a shared beginning is no match.
    EXPECT_EQ(analytics.CountSince(0, "Level 0"), 0u);
}

TEST(Analytics, AppendsToAnExistingFile) {
    TempDir dir;
    test::WriteFile(dir / "analytics.jsonl", "{\"earlier\": true}\n");
    Analytics analytics;
    analytics.Configure(dir.Path());
    analytics.Initialize();
    analytics.ProgressionEvent("fail", "Level 2 Fail");
    const std::vector<std::string> lines = FileLines(dir / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "{\"earlier\": true}");
}

TEST(Analytics, FileTroubleIsLoggedOnceAndNeverFatal) {
    // Each case prepares the temporary folder in its own way and returns the data folder to
    // configure.
    struct Case {
        const char* name;
        std::function<std::string(const TempDir&)> dataDir;
        // Writes fail with EFBIG once the file reaches this size.
        rlim_t fileSizeLimit = RLIM_INFINITY;
    };
    const std::vector<Case> cases = {
        {"folder cannot be made",
         [](const TempDir& d) {
             // A regular file stands where the parent folder would have to be, so the folder below
             // it cannot be created.
             test::WriteFile(d / "file", "x");
             return d / "file/sub";
         }},
        {"file is a folder",
         [](const TempDir& d) {
             std::filesystem::create_directory(d / "analytics.jsonl");
             return d.Path();
         }},
        {"file is a link to a device",
         [](const TempDir& d) {
             // On Linux this device can be opened, but writing to it fails as if the disk were
             // full.
             std::filesystem::create_symlink("/dev/full", d / "analytics.jsonl");
             return d.Path();
         }},
        // A plain open for writing would wait for a reader for ever.
        {"file is a FIFO",
         [](const TempDir& d) {
             ::mkfifo((d / "analytics.jsonl").c_str(), 0600);
             return d.Path();
         }},
        {"writes fail",
         [](const TempDir& d) {
             // The file already holds 3 bytes, the limit given below, so it can be opened but not
             // extended by a single byte.
             test::WriteFile(d / "analytics.jsonl", "{}\n");
             return d.Path();
         },
         3},
    };
    // A hang in Configure fails the run instead of stalling it.
    ::alarm(30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string dataDir = c.dataDir(dir);
        Analytics analytics;
        // Done before the cursor is taken, so that neither its own log output nor warnings about
        // early events add to the four lines expected.
        analytics.Initialize();
        const std::size_t cursor = Log::LineCount();
        analytics.Configure(dataDir);
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it
        // lets the write fail with an error instead.
        const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old;
        // Only the soft limit is lowered. The hard one stays, so the old value can be restored
        // without privileges.
        limit.rlim_cur = c.fileSizeLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Several events, to show that the trouble is reported once and not per event. The limit
        // is lifted right after them, before the test does anything else.
        for (int i = 0; i < 3; ++i) analytics.ProgressionEvent("start", "Level 0 Start");
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, oldSignal);
        EXPECT_EQ(analytics.CountSince(0, "Level 0 Start"), 3u);
        // Three event lines and one about the file.
        const std::vector<std::string> lines = Log::LinesSince(cursor);
        ASSERT_EQ(lines.size(), 4u);
        std::size_t trouble = 0;
        // The search is case-sensitive: event lines start with a capital "Analytics" and do not
        // match. Each match adds 1 to the sum.
        for (const std::string& line : lines) trouble += line.find("analytics") != std::string::npos ||
                                                         line.find("not saved") != std::string::npos;
        EXPECT_EQ(trouble, 1u) << lines[0];
    }
    ::alarm(0);
}

TEST(Analytics, FileIsOwnerOnlyWhateverTheUmask) {
    TempDir dir;
    // A mask of 0 removes no permission bits, so the 0600 must come from the service. The mask
    // belongs to the whole process and is put back at once.
    const mode_t oldMask = ::umask(0);
    Analytics analytics;
    analytics.Configure(dir.Path());
    ::umask(oldMask);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "analytics.jsonl").c_str(), &st), 0);
    // Keeps the permission and special bits and drops the file type.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

}  // namespace
}  // namespace ms
