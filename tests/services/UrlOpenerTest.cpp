/*
 * Checks which addresses UrlOpener accepts and how it starts the opener program. A small shell
 * script stands in for the desktop opener and writes down its arguments, which the tests read back
 * once the file appears, since Open returns before the opener is done. Log checks take
 * Log::LineCount before the call and then read only the lines added since.
 */
#include "platform/services/UrlOpener.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "TempDir.h"
#include "platform/core/Log.h"

namespace ms {
namespace {

using test::TempDir;
using Clock = std::chrono::steady_clock;

// An opener that records its arguments: the count on the first line, then the first argument.
std::string RecordingOpener(const TempDir& dir, const std::string& extra = "") {
    const std::string script = dir / "opener.sh";
    // The script writes to argv.tmp and then renames it, so a waiting test never sees a
    // half-written argv.txt. The extra commands run after the rename. printf adds no final
    // newline, so the file holds exactly the count, a newline and the address.
    test::WriteFile(script, "#!/bin/sh\n"
                            "printf '%s\\n%s' \"$#\" \"$1\" > '" + dir / "argv.tmp" + "'\n"
                            "mv '" + dir / "argv.tmp" + "' '" + dir / "argv.txt" + "'\n" + extra);
    ::chmod(script.c_str(), 0755);
    return script;
}

// Polls every 5 ms for up to 10 seconds. After a timeout it still goes on to read, so callers must
// check the text they get.
std::string WaitForFile(const std::string& path) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(path) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return test::ReadFile(path);
}

TEST(UrlOpener, AllowsOnlyHttpAddressesWithAHost) {
    // Shell characters are allowed, since the address never passes through a shell, while spaces,
    // control characters and non-ASCII bytes are refused. The NUL case gives its length because a
    // plain literal would end at the NUL: 20 characters of address plus the NUL make 21.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://example.com", true},
        {"http://example.com/a/b?c=d&e=f#g", true},
        {"HTTPS://Example.com/", true},
        {"https://example.com:8443/x", true},
        {"https://user@example.com/", true},
        {"http://[::1]:8080/", true},
        {"https://example.com/a?q=$(id);`id`'\"|&<>", true},
        {"", false},
        {"example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
        {"mailto:someone@example.com", false},
        {"-https://example.com", false},
        {" https://example.com", false},
        {"https://", false},
        {"http:///path", false},
        {"https://:443/", false},
        {"https://user@/", false},
        {"https://[]/", false},
        {"https://example.com:44x3/", false},
        {"https://exa mple.com/", false},
        {"https://example.com/\tx", false},
        {"https://example.com/\n", false},
        {"https://example.com/\x7f", false},
        {std::string("https://example.com/\0x", 21), false},
        {"https://example.com/\xc2\xa0", false},
    };
    for (const auto& [url, allowed] : cases) EXPECT_EQ(UrlOpener::IsAllowed(url), allowed) << "'" << url << "'";
}

TEST(UrlOpener, RefusedAddressIsLoggedAndNothingStarts) {
    TempDir dir;
    const UrlOpener opener(RecordingOpener(dir));
    for (const std::string url : {"file:///etc/passwd", "https://example.com/\nInjected: line"}) {
        const std::size_t cursor = Log::LineCount();
        EXPECT_FALSE(opener.Open(url));
        const std::vector<std::string> lines = Log::LinesSince(cursor);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("refused"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(url.substr(0, 19)), std::string::npos) << lines[0];
    }
    // Gives an opener that was wrongly started time to leave its file; without the pause the check
    // could pass too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(std::filesystem::exists(dir / "argv.txt"));
}

TEST(UrlOpener, PassesTheAddressAsOneArgumentWithoutAShell) {
    TempDir dir;
    const UrlOpener opener(RecordingOpener(dir));
    // A shell would run the substitutions, split at the semicolon and expand the star; the
    // recorded text must show all of them untouched.
    const std::string url = "https://example.com/buy?game=mech&x=$(touch${IFS}pwned);`id`'\"*";
    ASSERT_TRUE(opener.Open(url));
    EXPECT_EQ(WaitForFile(dir / "argv.txt"), "1\n" + url);
}

TEST(UrlOpener, DoesNotWaitForTheOpener) {
    TempDir dir;
    // exec keeps the shell's process id for sleep, so the kill at the end hits the sleeping
    // process itself.
    const UrlOpener opener(RecordingOpener(dir, "echo $$ > '" + dir / "pid" + "'\nexec sleep 30\n"));
    const auto start = Clock::now();
    ASSERT_TRUE(opener.Open("https://example.com/"));
    // An Open that waited for the opener would take at least 30 seconds, far past this limit.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    WaitForFile(dir / "argv.txt");
    const std::string pid = WaitForFile(dir / "pid");
    ASSERT_FALSE(pid.empty());
    ::kill(std::stoi(pid), SIGKILL);
}

TEST(UrlOpener, MissingOpenerIsLogged) {
    // One bare name and one full path, as a program may be given either way.
    for (const std::string program : {"mechshift-no-such-opener", "/nonexistent/bin/xdg-open"}) {
        const UrlOpener opener(program);
        const std::size_t cursor = Log::LineCount();
        EXPECT_FALSE(opener.Open("https://example.com/"));
        const std::vector<std::string> lines = Log::LinesSince(cursor);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(program), std::string::npos) << lines[0];
    }
}

// Headless runs open nothing, but an address that would be refused is still refused.
TEST(UrlOpener, WithoutAProgramOnlyLogsAllowedAddresses) {
    const UrlOpener opener("");
    std::size_t cursor = Log::LineCount();
    // True means the address was accepted, not that a page was opened.
    EXPECT_TRUE(opener.Open("https://example.com/terms"));
    EXPECT_EQ(Log::LinesSince(cursor), std::vector<std::string>{"UrlOpener: not opening 'https://example.com/terms' (no opener in this run)"});
    cursor = Log::LineCount();
    EXPECT_FALSE(opener.Open("javascript:alert(1)"));
    const std::vector<std::string> lines = Log::LinesSince(cursor);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("refused"), std::string::npos) << lines[0];
}

TEST(UrlOpener, DefaultsToTheDesktopOpener) {
    EXPECT_EQ(UrlOpener().Program(), "xdg-open");
    UrlOpener opener;
    // Replaced before Open is called, so the test does not bring up a real browser.
    opener.SetProgram("/bin/true");
    EXPECT_TRUE(opener.Open("https://example.com/"));
}

}  // namespace
}  // namespace ms
