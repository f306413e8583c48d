#include "platform/services/DataPaths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ScopedEnv.h"
#include "TempDir.h"

namespace ms {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;

// Runs the test body from another working directory, as a player starting the game from anywhere.
class InOtherWorkingDir {
public:
    explicit InOtherWorkingDir(const std::string& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~InOtherWorkingDir() { fs::current_path(old_); }

private:
    fs::path old_;
};

TEST(DataPaths, InstalledLayoutIsFoundBesideTheProgram) {
    EXPECT_EQ(DataPaths::BesideProgram("/opt/mech/bin/mechshift"), "/opt/mech/share/mechshift");
    EXPECT_EQ(DataPaths::BesideProgram("/usr/games/../bin/mechshift"), "/usr/share/mechshift");
    EXPECT_EQ(DataPaths::BesideProgram(""), "");
}

TEST(DataPaths, FirstFolderWithBuildJsonWinsAndComesBackAbsolute) {
    TempDir root;
    for (const char* name : {"none", "second", "third"}) fs::create_directory(root / name);
    test::WriteFile(root / "second/build.json", "{}");
    test::WriteFile(root / "third/build.json", "{}");
    fs::create_directory(root / "none/build.json");  // a folder is not the marker

    const InOtherWorkingDir cwd(root.Path());
    EXPECT_EQ(DataPaths::FirstWithMarker({"", "none", root / "missing", "second", "third"}), root / "second");
    EXPECT_EQ(DataPaths::FirstWithMarker({"none", root / "missing"}), "");
    EXPECT_EQ(DataPaths::FirstWithMarker({}), "");
}

TEST(DataPaths, EnvironmentComesFirstThenProgramThenBuiltInFolders) {
    TempDir data;
    const ScopedEnv env("MECHSHIFT_DATA", data.Path());
    const std::vector<std::string> candidates = DataPaths::Candidates();
    ASSERT_EQ(candidates.size(), 4u);
    EXPECT_EQ(candidates[0], data.Path());
    EXPECT_EQ(candidates[1], DataPaths::BesideProgram(fs::read_symlink("/proc/self/exe").string()));
    EXPECT_EQ(candidates[2], MECHSHIFT_INSTALL_DATA_DIR);
    EXPECT_EQ(candidates[3], MECHSHIFT_SOURCE_DATA_DIR);

    // Not used while it lacks build.json; used once it has one.
    EXPECT_NE(DataPaths::GameData(), data.Path());
    test::WriteFile(data / "build.json", "{\"scenes\": []}");
    EXPECT_EQ(DataPaths::GameData(), data.Path());
}

TEST(DataPaths, BuildTreeRunFindsTheSourceDataFromAnyWorkingDir) {
    const ScopedEnv env("MECHSHIFT_DATA", std::nullopt);
    if (fs::exists(fs::path(MECHSHIFT_INSTALL_DATA_DIR) / "build.json")) {
        GTEST_SKIP() << "an installed copy in " << MECHSHIFT_INSTALL_DATA_DIR << " comes first";
    }
    const InOtherWorkingDir cwd("/");
    EXPECT_EQ(DataPaths::GameData(), fs::path(MECHSHIFT_SOURCE_DATA_DIR).lexically_normal().string());
}

}  // namespace
}  // namespace ms
