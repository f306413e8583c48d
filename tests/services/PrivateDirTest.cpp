/*
 * Checks that PrivateDir keeps folders and files to their owner and opens only regular files. The
 * tests work on real temporary folders and read the modes back with stat, so they judge what is on
 * disk. A refused open must return -1, and most refusals must also give a reason in the error
 * text. The FIFO cases need an open that does not block, or the test itself would hang.
 */
#include "platform/services/PrivateDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "TempDir.h"

namespace ms {
namespace {

using test::TempDir;

// The mask 07777 drops the file type bits from st_mode, so the result compares directly with
// values like 0700.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Sets the umask for one scope, so that a mode taken from it shows.
class ScopedUmask {
public:
    // umask sets the new mask and returns the old one in a single call. It holds for the whole
    // process, so it has to be put back.
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(PrivateDir, NewAndExistingFoldersAndFilesBecomeOwnerOnly) {
    const ScopedUmask open(0);
    TempDir dir;
    // The parent "a" is not there yet either, so Ensure has to make both levels.
    const std::string made = dir / "a/mechshift";
    ASSERT_TRUE(PrivateDir::Ensure(made, nullptr));
    EXPECT_EQ(ModeOf(made), 0700u);

    const std::string existing = dir / "old";
    ::mkdir(existing.c_str(), 0755);
    ASSERT_TRUE(PrivateDir::Ensure(existing, nullptr));
    EXPECT_EQ(ModeOf(existing), 0700u);

    const int fresh = PrivateDir::OpenFile(made + "/new", O_WRONLY | O_CREAT, nullptr);
    ASSERT_GE(fresh, 0);
    ::close(fresh);
    EXPECT_EQ(ModeOf(made + "/new"), 0600u);

    test::WriteFile(made + "/shared", "x");
    ::chmod((made + "/shared").c_str(), 0664);
    // Opening only to read must tighten the mode as well: 0664 loses its group and other bits and
    // becomes 0600.
    const int old = PrivateDir::OpenFile(made + "/shared", O_RDONLY, nullptr);
    ASSERT_GE(old, 0);
    ::close(old);
    EXPECT_EQ(ModeOf(made + "/shared"), 0600u);

    // The owner's own choice of read-only stays.
    test::WriteFile(made + "/readonly", "x");
    ::chmod((made + "/readonly").c_str(), 0444);
    // Bits are only taken away, so 0444 becomes 0400 and the owner gains no write permission.
    const int readOnly = PrivateDir::OpenFile(made + "/readonly", O_RDONLY, nullptr);
    ASSERT_GE(readOnly, 0);
    ::close(readOnly);
    EXPECT_EQ(ModeOf(made + "/readonly"), 0400u);
}

// Each of these would hang a plain open or read, or have the program write into something else.
TEST(PrivateDir, RefusesAnythingButARegularFileWithoutBlocking) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        int flags;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"FIFO for writing", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, O_WRONLY | O_APPEND | O_CREAT,
         "not a regular file"},
        {"FIFO for reading", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, O_RDONLY, "not a regular file"},
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, O_RDONLY, "folder"},
        {"link to a device", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }, O_RDONLY,
         "symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "file";
        c.make(path);
        std::string error;
        EXPECT_EQ(PrivateDir::OpenFile(path, c.flags, &error), -1);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(PrivateDir, RefusesAFifoEvenWithAWriterOnTheOtherEnd) {
    TempDir dir;
    const std::string path = dir / "file";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // With a peer the open itself succeeds; the check of what was opened must still refuse it.
    const int peer = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    // On Linux O_RDWR opens a FIFO at once and holds both ends, so the write open below finds a
    // reader.
    ASSERT_GE(peer, 0);
    std::string error;
    EXPECT_EQ(PrivateDir::OpenFile(path, O_WRONLY | O_APPEND | O_CREAT, &error), -1);
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    ::close(peer);
}

TEST(PrivateDir, FollowsLinksOnlyWhenAsked) {
    TempDir dir;
    test::WriteFile(dir / "real", "x");
    std::filesystem::create_symlink(dir / "real", dir / "link");
    EXPECT_EQ(PrivateDir::OpenFile(dir / "link", O_RDONLY, nullptr), -1);
    // The last argument turns link following on; left out, as above, the same link is refused.
    const int fd = PrivateDir::OpenFile(dir / "link", O_RDONLY, nullptr, true);
    EXPECT_GE(fd, 0);
    ::close(fd);
}

}  // namespace
}  // namespace ms
