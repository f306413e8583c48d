/*
 * Exercises the on-disk navmesh cache with real builds of a floor-with-box scene. The fixture
 * gives each test its own temp path, and several tests open a second cache object on it so that
 * nothing held by the first can answer. fromCache and BuildCount tell a loaded result from a built
 * one. The cases cover what the key depends on, damaged or odd files, permissions, and failures to
 * build or save.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "CaseName.h"
#include "NavTestScene.h"
#include "platform/navigation/NavMeshCache.h"

namespace ms {
namespace {

namespace fs = std::filesystem;

class NavMeshCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');  // parameterised names carry a slash
        // The process id keeps parallel runs apart, and the removal clears leftovers under the
        // same name. The folder is not created here, so the cache has to make it.
        dir = fs::temp_directory_path() / ("mechshift-navcache-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    const NavGeometry geometry = test::FloorWithBox();
};

TEST_F(NavMeshCacheTest, SecondLoadComesFromDiskWithoutBuilding) {
    NavMeshCache first(dir);
    const NavBuildResult built = first.LoadOrBuild(geometry, {});
    ASSERT_TRUE(built.Ok()) << built.error;
    EXPECT_FALSE(built.fromCache);
    EXPECT_EQ(first.BuildCount(), 1);
    EXPECT_TRUE(fs::exists(first.FileFor(NavMeshCache::Key(geometry, {}))));

    NavMeshCache second(dir);
    const NavBuildResult loaded = second.LoadOrBuild(geometry, {});
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    EXPECT_TRUE(loaded.fromCache);
    EXPECT_EQ(second.BuildCount(), 0);
    EXPECT_EQ(loaded.data, built.data);
    EXPECT_EQ(loaded.tileCount, built.tileCount);
    EXPECT_EQ(loaded.polygonCount, built.polygonCount);

    // Only the final file remains: the temporary one was renamed into place.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(NavMeshCacheTest, KeyFollowsEverythingThatShapesTheMesh) {
    const std::uint64_t base = NavMeshCache::Key(geometry, {});
    EXPECT_EQ(base, NavMeshCache::Key(test::FloorWithBox(), {}));

    // Thread count does not change the mesh bytes, so including it in the key would only cause
    // needless rebuilds.
    NavBuildSettings threads;
    threads.threads = 3;
    EXPECT_EQ(base, NavMeshCache::Key(geometry, threads));

    NavBuildSettings radius;
    radius.agentRadius = 0.6f;
    EXPECT_NE(base, NavMeshCache::Key(geometry, radius));
    NavBuildSettings tile;
    tile.tileSize = 64;
    EXPECT_NE(base, NavMeshCache::Key(geometry, tile));

    NavGeometry moved = geometry;
    moved.vertices.back() += 0.01f;
    EXPECT_NE(base, NavMeshCache::Key(moved, {}));
    NavGeometry rewired = geometry;
    // Vertices and index count stay the same; only the corners of the first two triangles change.
    std::swap(rewired.indices[1], rewired.indices[4]);
    EXPECT_NE(base, NavMeshCache::Key(rewired, {}));
    NavGeometry hollow = geometry;
    // Triangles are untouched, so the key must cover solids separately.
    hollow.solids.clear();
    EXPECT_NE(base, NavMeshCache::Key(hollow, {}));
}

struct Corruption {
    const char* name;
    std::function<void(std::vector<char>&)> spoil;
};

// The base fixture already derives from ::testing::Test; TestWithParam would bring in a second
// one.
class NavMeshCacheCorrupt : public NavMeshCacheTest, public ::testing::WithParamInterface<Corruption> {};

TEST_P(NavMeshCacheCorrupt, IsRebuiltNotTrusted) {
    NavMeshCache cache(dir);
    const NavBuildResult good = cache.LoadOrBuild(geometry, {});
    ASSERT_TRUE(good.Ok());
    const fs::path file = cache.FileFor(NavMeshCache::Key(geometry, {}));

    std::vector<char> bytes(fs::file_size(file));
    std::ifstream(file, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    GetParam().spoil(bytes);
    // The temporary stream closes at the end of the statement, so the spoiled bytes are written
    // out before the next cache reads them.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    // A fresh object counts builds from zero, so the 1 below is the rebuild alone and Load adds
    // nothing to it.
    NavMeshCache again(dir);
    EXPECT_FALSE(again.Load(NavMeshCache::Key(geometry, {})).has_value());
    const NavBuildResult rebuilt = again.LoadOrBuild(geometry, {});
    ASSERT_TRUE(rebuilt.Ok()) << rebuilt.error;
    EXPECT_FALSE(rebuilt.fromCache);
    EXPECT_EQ(again.BuildCount(), 1);
    EXPECT_EQ(rebuilt.data, good.data);
    // The rebuild replaced the bad file.
    EXPECT_TRUE(NavMeshCache(dir).Load(NavMeshCache::Key(geometry, {})).has_value());
}

// XOR changes the byte whatever it held. Offsets 0, 4, 8 and 24 are tied to the file layout and
// must move with it. Cutting or adding a single byte checks that the size has to match exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavMeshCacheCorrupt,
    ::testing::Values(Corruption{"Empty", [](std::vector<char>& b) { b.clear(); }},
                      Corruption{"HalfHeader", [](std::vector<char>& b) { b.resize(12); }},
                      Corruption{"Truncated", [](std::vector<char>& b) { b.resize(b.size() - 1); }},
                      Corruption{"Extended", [](std::vector<char>& b) { b.push_back(0); }},
                      Corruption{"PayloadBitFlip", [](std::vector<char>& b) { b[b.size() / 2] ^= 0x10; }},
                      Corruption{"WrongMagic", [](std::vector<char>& b) { b[0] ^= 0x01; }},
                      Corruption{"WrongVersion", [](std::vector<char>& b) { b[4] ^= 0x01; }},
                      Corruption{"WrongKey", [](std::vector<char>& b) { b[8] ^= 0x01; }},
                      Corruption{"ChecksumFlip", [](std::vector<char>& b) { b[24] ^= 0x01; }}),
    test::CaseName());

// A FIFO would hang a plain open and read; the cache must not trust it, nor wait on it.
TEST_F(NavMeshCacheTest, SomethingOtherThanAFileIsRebuiltOverWithoutBlocking) {
    fs::create_directories(dir);
    const std::uint64_t key = NavMeshCache::Key(geometry, {});
    NavMeshCache cache(dir);
    // The alarm set next ends the process if the cache blocks for 30 seconds; alarm(0) cancels it
    // once both calls return.
    ASSERT_EQ(::mkfifo(cache.FileFor(key).c_str(), 0600), 0);
    ::alarm(30);
    EXPECT_FALSE(cache.Load(key).has_value());
    const NavBuildResult built = cache.LoadOrBuild(geometry, {});
    ::alarm(0);
    ASSERT_TRUE(built.Ok()) << built.error;
    EXPECT_EQ(cache.BuildCount(), 1);
    // symlink_status does not follow links, so the FIFO itself must have been replaced by a
    // regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(cache.FileFor(key))));
    EXPECT_TRUE(NavMeshCache(dir).Load(key).has_value());
}

TEST_F(NavMeshCacheTest, FolderAndFilesAreOwnerOnlyWhateverTheUmask) {
    // A zero mask strips no mode bits, so the modes checked below must come from the cache itself.
    // The mask is process-wide and is put back before the first ASSERT, which could return early.
    const mode_t oldMask = ::umask(0);
    NavMeshCache cache(dir / "navmesh");
    const NavBuildResult built = cache.LoadOrBuild(geometry, {});
    ::umask(oldMask);
    ASSERT_TRUE(built.Ok()) << built.error;
    struct stat st {};
    ASSERT_EQ(::stat((dir / "navmesh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(cache.FileFor(NavMeshCache::Key(geometry, {})).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(NavMeshCacheTest, BuildErrorsPassThroughAndWriteNothing) {
    NavMeshCache cache(dir);
    const NavBuildResult result = cache.LoadOrBuild(NavGeometry{}, {});
    EXPECT_FALSE(result.Ok());
    EXPECT_NE(result.error.find("empty"), std::string::npos);
    // is_empty reports an error on a missing path, so exists must come first.
    EXPECT_FALSE(fs::exists(dir) && !fs::is_empty(dir));
}

TEST_F(NavMeshCacheTest, UnwritableDirectoryStillBuilds) {
    // A regular file in the parent's place makes creating the folder fail even for root, which
    // permission bits would not.
    std::ofstream(dir.string()) << "a file where the directory should be";
    NavMeshCache cache(dir / "sub");
    std::string why;
    EXPECT_FALSE(cache.Save(1, std::vector<std::uint8_t>{1, 2, 3}, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(cache.LoadOrBuild(geometry, {}).Ok());
    fs::remove(dir);
}

}  // namespace
}  // namespace ms
