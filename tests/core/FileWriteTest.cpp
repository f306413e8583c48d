#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"
#include "platform/core/FileWrite.h"

namespace ms {
namespace {

using test::TempDir;

TEST(FileWrite, ReplacesTheWholeFile) {
    TempDir dir;
    const std::string path = dir / "out.txt";
    test::WriteFile(path, "an older and longer content");
    std::string why;
    ASSERT_TRUE(WriteWholeFile(path, "new\n", why)) << why;
    EXPECT_EQ(test::ReadFile(path), "new\n");
}

// A failure found only at the flush (a full device) counts as much as one at the open.
TEST(FileWrite, EveryFailureGivesTheSystemsReason) {
    TempDir dir;
    test::WriteFile(dir / "readonly.txt", "kept");
    ::chmod((dir / "readonly.txt").c_str(), 0444);
    struct Case {
        std::string path;
        const char* why;
        bool asRoot;  // root writes read-only files anyway
    };
    const Case cases[] = {
        {"/dev/full", "No space left on device", true},
        {dir / "missing/out.txt", "No such file or directory", true},
        {dir.Path(), "Is a directory", true},
        {dir / "readonly.txt", "Permission denied", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (!c.asRoot && ::geteuid() == 0) continue;
        std::string why;
        EXPECT_FALSE(WriteWholeFile(c.path, std::string(10000, 'x'), why));
        EXPECT_EQ(why, c.why);
    }
}

}  // namespace
}  // namespace ms
