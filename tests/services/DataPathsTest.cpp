/*
 * Checks how DataPaths finds the game data: a folder derived from the program's path, then two
 * built in at compile time, where the first holding a build.json file wins. The MECHSHIFT_DATA
 * variable replaces that search, and a bad folder in it gives an error. Helpers change the working
 * directory or the environment for one scope and show that results do not depend on where the
 * program was started.
 */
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
    // The old folder is saved before the change. The working directory belongs to the whole
    // process, so the destructor has to put it back for later tests.
    explicit InOtherWorkingDir(const std::string& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~InOtherWorkingDir() { fs::current_path(old_); }

private:
    fs::path old_;
};

TEST(DataPaths, InstalledLayoutIsFoundBesideTheProgram) {
    EXPECT_EQ(DataPaths::BesideProgram("/opt/mech/bin/mechshift"), "/opt/mech/share/mechshift");
    // The ".." is resolved first: /usr/games/../bin becomes /usr/bin, whose sibling is /usr/share.
    EXPECT_EQ(DataPaths::BesideProgram("/usr/games/../bin/mechshift"), "/usr/share/mechshift");
    EXPECT_EQ(DataPaths::BesideProgram(""), "");
}

TEST(DataPaths, FirstFolderWithBuildJsonWinsAndComesBackAbsolute) {
    TempDir root;
    for (const char* name : {"none", "second", "third"}) fs::create_directory(root / name);
    test::WriteFile(root / "second/build.json", "{}");
    test::WriteFile(root / "third/build.json", "{}");
    fs::create_directory(root / "none/build.json");  // a folder is not the marker

    // Declared after root, so it is destroyed first and the process has left the folder before
    // that is removed.
    const InOtherWorkingDir cwd(root.Path());
    // The empty name, the folder without a marker file and the missing one are passed over. The
    // relative "second" is found from the working directory and returned in full.
    EXPECT_EQ(DataPaths::FirstWithMarker({"", "none", root / "missing", "second", "third"}), root / "second");
    EXPECT_EQ(DataPaths::FirstWithMarker({"none", root / "missing"}), "");
    EXPECT_EQ(DataPaths::FirstWithMarker({}), "");
}

TEST(DataPaths, CandidatesAreTheProgramsFolderThenTheBuiltInOnes) {
    const std::vector<std::string> candidates = DataPaths::Candidates();
    ASSERT_EQ(candidates.size(), 3u);
    // On Linux this link leads to the running program, here the test binary.
    EXPECT_EQ(candidates[0], DataPaths::BesideProgram(fs::read_symlink("/proc/self/exe").string()));
    EXPECT_EQ(candidates[1], MECHSHIFT_INSTALL_DATA_DIR);
    EXPECT_EQ(candidates[2], MECHSHIFT_SOURCE_DATA_DIR);
}

// The variable is an override: the folder it names is used or refused, never passed over for the
// stock data.
TEST(DataPaths, TheEnvironmentFolderIsTakenOrRefusedByName) {
    TempDir root;
    fs::create_directory(root / "empty");
    fs::create_directory(root / "game");
    test::WriteFile(root / "game/build.json", "{\"scenes\": []}");
    test::WriteFile(root / "file", "");
    struct Case {
        const char* folder;
        const char* error;  // empty: the folder is taken
    };
    const Case cases[] = {
        {"missing", "does not exist"},
        {"file", "does not exist or is not a folder"},
        {"empty", "holds no game data"},
        {"game", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = root / c.folder;
        const ScopedEnv env("MECHSHIFT_DATA", folder);
        std::string error;
        const std::string found = DataPaths::GameData(&error);
        if (c.error[0] == '\0') {
            EXPECT_EQ(found, folder);
            continue;
        }
        EXPECT_EQ(found, "");
        // The message has to quote the full folder, so that the user sees which setting was
        // refused.
        EXPECT_NE(error.find("'" + folder + "'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(DataPaths, BuildTreeRunFindsTheSourceDataFromAnyWorkingDir) {
    // Keeps a value set in the caller's environment from deciding the result.
    const ScopedEnv env("MECHSHIFT_DATA", std::nullopt);
    if (fs::exists(fs::path(MECHSHIFT_INSTALL_DATA_DIR) / "build.json")) {
        GTEST_SKIP() << "an installed copy in " << MECHSHIFT_INSTALL_DATA_DIR << " comes first";
    }
    const InOtherWorkingDir cwd("/");
    // The built-in path may contain parts such as "..", so the expected text is normalised before
    // comparing.
    EXPECT_EQ(DataPaths::GameData(), fs::path(MECHSHIFT_SOURCE_DATA_DIR).lexically_normal().string());
}

}  // namespace
}  // namespace ms
