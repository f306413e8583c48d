/*
 * Runs PrefsStore on real files in temporary folders: a store is opened, written, closed and often
 * opened again to show what reached the disk. Many tests first put a damaged, foreign, locked or
 * unreadable progress.db in place. They then check the result of Open, the log lines added since a
 * cursor taken beforehand, and whether the old file was moved to a "progress.db.broken-" name or
 * left alone. A store holds its folder until Close() or the end of its scope, so the inner blocks
 * matter: they free the folder for the next Open. Tests of a rival game or a crash fork a child
 * process.
 */
#include "platform/services/PrefsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <regex>
#include <vector>

#include "ScopedEnv.h"
#include "TempDir.h"
#include "platform/core/Log.h"
#include "platform/services/PrivateDir.h"

namespace ms {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScopedEnv;
using test::TempDir;
using test::WriteFile;

// Files of the folder whose names start with "progress.db.broken-".
std::vector<std::string> BrokenFiles(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("progress.db.broken-", 0) == 0) out.push_back(name);
    }
    // A directory iterator promises no order, and callers index the result or take its front.
    std::sort(out.begin(), out.end());
    return out;
}

// A real store with enough rows to span several pages, closed so that its log is folded in.
std::string MakeRealStore(const TempDir& dir) {
    PrefsStore store;
    EXPECT_TRUE(store.Open(dir.Path()));
    // The value equals the number in the key, so a later test can pick a row and know its value:
    // "level 3 best time in tenths" must read 3.
    for (int i = 0; i < 400; ++i) store.WriteInt("level " + std::to_string(i) + " best time in tenths", i);
    store.Close();
    return ReadFile(dir / "progress.db");
}

TEST(PrefsStore, ReadsWritesOverwritesAndKeepsValuesAcrossReopen) {
    TempDir dir;
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir.Path()));
        EXPECT_TRUE(store.Persistent());
        EXPECT_EQ(store.Path(), dir / "progress.db");
        // A missing key reads as 0 without a second argument and as that argument when one is
        // given; reading it does not store the fallback.
        EXPECT_EQ(store.ReadInt("CurrentLevel"), 0);
        EXPECT_EQ(store.ReadInt("CurrentLevel", 7), 7);
        store.WriteInt("CurrentLevel", 3);
        store.WriteInt("CurrentLevel", 4);
        EXPECT_EQ(store.ReadInt("CurrentLevel", 7), 4);
    }
    PrefsStore reopened;
    ASSERT_TRUE(reopened.Open(dir.Path()));
    EXPECT_EQ(reopened.ReadInt("CurrentLevel", 7), 4);
    EXPECT_EQ(reopened.ReadInt("Story", -1), -1);
}

TEST(PrefsStore, KeysAreStoredVerbatimWithFullIntRange) {
    // The keys hold quotes, SQL text and parameter markers, which must be treated as data. The key
    // with a NUL is built with its length, 10, because a plain literal would end at the NUL and
    // become "nul", the same as the next key.
    const std::vector<std::pair<std::string, int>> cases = {
        {"", 1},
        {"it's \"quoted\"", INT_MAX},
        {"x'); DROP TABLE prefs; --", INT_MIN},
        {"?1 ?2 :name @p $v", -1},
        {std::string("nul\0inside", 10), 42},
        {"nul", 43},  // must not collide with the key above
        {"Zoë / 関卡 3", 0},
        {std::string(5000, 'k'), 12345},
    };
    TempDir dir;
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir.Path()));
        for (const auto& [key, value] : cases) store.WriteInt(key, value);
    }
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir.Path()));
    // 999 is not among the stored values, so a lost key cannot pass as a match.
    for (const auto& [key, value] : cases) EXPECT_EQ(store.ReadInt(key, 999), value) << "key '" << key << "'";
}

TEST(PrefsStore, MakesMissingFoldersAndTheDataFolderIsPrivate) {
    TempDir dir;
    const std::string dataDir = dir / "a/b/mechshift";
    PrefsStore store;
    ASSERT_TRUE(store.Open(dataDir));
    struct stat st {};
    ASSERT_EQ(::stat(dataDir.c_str(), &st), 0);
    // The mask 07777 includes the setuid, setgid and sticky bits, so the mode must be exactly
    // 0700. The parent folders a and b are not checked.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(fs::is_regular_file(dataDir + "/progress.db"));
}

// One bad starting state. The defaults of the last two members let a row give just a name and a
// make function.
struct BrokenCase {
    const char* name;
    // Puts the bad progress.db (and anything beside it) into the folder.
    std::function<void(const TempDir&)> make;
    // Set when progress.db is itself a folder, which has no bytes to read and compare.
    bool isFolder = false;
    // Suffixes appended to the path of progress.db, such as "-wal"; make must create these files,
    // since the test reads them before Open.
    std::vector<const char*> companions = {};
};

class PrefsStoreBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(PrefsStoreBroken, KeepsTheBadFileAsideAndStartsFresh) {
    TempDir dir;
    const BrokenCase& c = GetParam();
    c.make(dir);
    const std::string path = dir / "progress.db";
    // Has to be read before Open, which moves the file to another name.
    const std::string original = c.isFolder ? "" : ReadFile(path);
    std::vector<std::string> companionContent;
    for (const char* suffix : c.companions) companionContent.push_back(ReadFile(path + suffix));

    const std::size_t cursor = Log::LineCount();
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir.Path()));
    EXPECT_TRUE(store.Persistent());

    const std::vector<std::string> lines = Log::LinesSince(cursor);
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines[0] + " / " + lines.back());
    // Sorted, so the main file comes first and its companions (if any) follow.
    const std::vector<std::string> broken = BrokenFiles(dir.Path());
    // A lower bound: the main file plus the companions the row names. Further kept files are
    // accepted as long as their names begin with the main file's kept name, which the loop below
    // checks.
    ASSERT_GE(broken.size(), 1 + c.companions.size());
    const std::string keptAs = broken.front();
    for (const std::string& name : broken) EXPECT_EQ(name.rfind(keptAs, 0), 0u) << name;
    // The name ends right after the UTC time stamp. This exact match holds because one file is set
    // aside per folder here; names that clash within a second need something to tell them apart.
    EXPECT_TRUE(std::regex_match(keptAs, std::regex(R"(progress\.db\.broken-\d{8}T\d{6}Z)"))) << keptAs;
    EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(keptAs), std::string::npos) << lines[0];

    if (c.isFolder) {
        EXPECT_TRUE(fs::is_directory(dir / keptAs));
        EXPECT_TRUE(fs::exists(dir / (keptAs + "/inside.txt")));
    } else {
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing thousands of raw bytes.
        EXPECT_TRUE(ReadFile(dir / keptAs) == original) << "the kept file was changed";
    }
    // The log must survive unchanged; the -shm index is rebuilt from it and only has to come along.
    for (std::size_t i = 0; i < c.companions.size(); ++i) {
        // The suffix must follow the new main name, since SQLite looks for a log under the
        // database's own name plus "-wal".
        const std::string kept = dir / (keptAs + c.companions[i]);
        EXPECT_TRUE(fs::exists(kept)) << kept;
        if (std::string(c.companions[i]) == "-wal") {
            EXPECT_EQ(ReadFile(kept), companionContent[i]);
        }
    }

    // The fresh store is a working one.
    EXPECT_EQ(store.ReadInt("CurrentLevel", -1), -1);
    store.WriteInt("CurrentLevel", 2);
    store.Close();
    // The second Open must be quiet and set nothing aside, which shows that the fresh store is
    // accepted as sound.
    const std::size_t reopenCursor = Log::LineCount();
    ASSERT_TRUE(store.Open(dir.Path()));
    EXPECT_EQ(store.ReadInt("CurrentLevel", -1), 2);
    EXPECT_EQ(Log::LineCount(), reopenCursor);
    EXPECT_EQ(BrokenFiles(dir.Path()).size(), broken.size());
}

std::string RandomBytes(std::size_t n) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng() & 0xff);
    return out;
}

// The rows cover two kinds of trouble: bytes that are not a complete database, and sound SQLite
// files whose tables are not the store's. HeaderOnly keeps 60 bytes, less than SQLite's 100-byte
// header, so even that part is incomplete.
INSTANTIATE_TEST_SUITE_P(
    Inputs, PrefsStoreBroken,
    ::testing::Values(
        BrokenCase{"RandomBytes", [](const TempDir& d) { WriteFile(d / "progress.db", RandomBytes(8192)); }},
        BrokenCase{"TruncatedStore",
                   [](const TempDir& d) {
                       const std::string real = MakeRealStore(d);
                       // With more than 8192 bytes, the half that is kept exceeds 4096. The header
                       // therefore survives and the damage lies further in. A failed ASSERT leaves
                       // only this lambda, not the test.
                       ASSERT_GT(real.size(), 8192u);
                       WriteFile(d / "progress.db", real.substr(0, real.size() / 2));
                   }},
        BrokenCase{"HeaderOnly",
                   [](const TempDir& d) { WriteFile(d / "progress.db", MakeRealStore(d).substr(0, 60)); }},
        BrokenCase{"TextFile",
                   [](const TempDir& d) { WriteFile(d / "progress.db", "{\"CurrentLevel\": 3}\nnot a database\n"); }},
        BrokenCase{"Folder",
                   [](const TempDir& d) {
                       // The file inside lets the test see that the folder was moved with its
                       // contents.
                       fs::create_directory(d / "progress.db");
                       WriteFile(d / "progress.db/inside.txt", "x");
                   },
                   true},
        BrokenCase{"OtherProgramsDatabase",
                   [](const TempDir& d) {
                       // Builds a valid database with no prefs table. It is closed before the test
                       // opens its store, so no second connection interferes.
                       sqlite3* db = nullptr;
                       sqlite3_open((d / "progress.db").c_str(), &db);
                       sqlite3_exec(db, "CREATE TABLE photos (id INTEGER, path TEXT)", nullptr, nullptr, nullptr);
                       sqlite3_close(db);
                   }},
        BrokenCase{"WrongTableLayout",
                   [](const TempDir& d) {
                       sqlite3* db = nullptr;
                       sqlite3_open((d / "progress.db").c_str(), &db);
                       // The table has the expected name but neither a key nor a value column, so
                       // there is nothing to carry over, unlike the keyless tables tested further
                       // down.
                       sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, amount REAL)", nullptr, nullptr, nullptr);
                       sqlite3_close(db);
                   }},
        BrokenCase{"GarbageWithCompanions",
                   [](const TempDir& d) {
                       WriteFile(d / "progress.db", RandomBytes(4096));
                       WriteFile(d / "progress.db-wal", "wal bytes");
                       WriteFile(d / "progress.db-shm", "shm bytes");
                   },
                   false,
                   {"-wal", "-shm"}}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// Whether the file may be opened says nothing about what it holds: it stays, and the run plays from
// memory. The errors are injected so that the cases hold for root too.
TEST(PrefsStore, StoreThatCannotBeOpenedStaysWhereItIs) {
    for (const int err : {EACCES, EIO, EMFILE}) {
        SCOPED_TRACE(err);
        TempDir dir;
        {
            PrefsStore store;
            ASSERT_TRUE(store.Open(dir.Path()));
            store.WriteInt("CurrentLevel", 6);
        }
        const std::string path = dir / "progress.db";
        const std::string before = ReadFile(path);
        // Fails the open of progress.db alone; other files go to the real open. Like open(2), it
        // sets errno and returns -1, and the log line is expected to carry that error's text.
        PrivateDir::SetOpenForTesting([&](const std::string& file, int flags, int mode) {
            if (file != path) return ::open(file.c_str(), flags, mode);
            errno = err;
            return -1;
        });
        const std::size_t cursor = Log::LineCount();
        PrefsStore store;
        EXPECT_FALSE(store.Open(dir.Path()));
        // Removed before an ASSERT can leave the loop body, because the hook refers to the local
        // err and path. The reopening at the end also needs the real open.
        PrivateDir::SetOpenForTesting({});
        const std::vector<std::string> lines = Log::LinesSince(cursor);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(std::strerror(err)), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("memory"), std::string::npos) << lines[0];
        // This 7 lives in memory only: after Close and a normal Open the value is 6 again.
        store.WriteInt("CurrentLevel", 7);
        EXPECT_EQ(store.ReadInt("CurrentLevel"), 7);
        store.Close();
        EXPECT_TRUE(BrokenFiles(dir.Path()).empty());
        EXPECT_TRUE(ReadFile(path) == before);
        ASSERT_TRUE(store.Open(dir.Path()));
        EXPECT_EQ(store.ReadInt("CurrentLevel"), 6);
    }
}

TEST(PrefsStore, UnreadableFileStaysWhereItIs) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    TempDir dir;
    // The content is no database and would be set aside if it could be read. With mode 0 it cannot
    // be judged, so it must stay; the mode is restored later so that the test can read it.
    WriteFile(dir / "progress.db", "secret");
    ::chmod((dir / "progress.db").c_str(), 0);
    const std::size_t cursor = Log::LineCount();
    PrefsStore store;
    EXPECT_FALSE(store.Open(dir.Path()));
    EXPECT_EQ(Log::LinesSince(cursor).size(), 1u);
    EXPECT_TRUE(BrokenFiles(dir.Path()).empty());
    ::chmod((dir / "progress.db").c_str(), 0600);
    EXPECT_EQ(ReadFile(dir / "progress.db"), "secret");
}

// Waits for a child that runs `body` and exits with its result; true when the child passed.
bool InChild(const std::function<bool()>& body) {
    const pid_t pid = ::fork();
    // _exit ends the child without running exit handlers or destroying the parent's objects copied
    // by fork, such as an open store. The stores that body creates are still destroyed when it
    // returns.
    if (pid == 0) ::_exit(body() ? 0 : 1);
    int status = 0;
    // The pid check comes first because a failed fork gives -1, which waitpid would take as any
    // child. A child killed by a signal counts as failed, since WIFEXITED is then false.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(PrefsStore, SecondGameOnTheFolderReadsButNeverWrites) {
    TempDir dir;
    PrefsStore first;
    ASSERT_TRUE(first.Open(dir.Path()));
    first.WriteInt("CurrentLevel", 3);

    // A failed EXPECT in the child would be recorded only in its copy of the gtest state, so the
    // checks are folded into one bool that becomes the exit code.
    EXPECT_TRUE(InChild([&] {
        const std::size_t cursor = Log::LineCount();
        PrefsStore second;
        const bool persistent = second.Open(dir.Path());
        const std::vector<std::string> lines = Log::LinesSince(cursor);
        const bool saysInUse = lines.size() == 1 && lines[0].find("in use") != std::string::npos;
        // Read before the writes below, which change what second returns to 9 although the file
        // keeps 3.
        const bool readsTheFirstsProgress = second.ReadInt("CurrentLevel") == 3;
        second.WriteInt("CurrentLevel", 9);
        second.WriteInt("Story", 1);
        return !persistent && saysInUse && readsTheFirstsProgress && second.ReadInt("CurrentLevel") == 9;
    }));
    // The first store must still be able to save after the second has come and gone.
    first.WriteInt("LevelPoints", 40);
    first.Close();

    // Once the first has gone, the folder is free again and holds only the first's progress.
    PrefsStore later;
    ASSERT_TRUE(later.Open(dir.Path()));
    EXPECT_EQ(later.ReadInt("CurrentLevel"), 3);
    EXPECT_EQ(later.ReadInt("LevelPoints"), 40);
    EXPECT_EQ(later.ReadInt("Story", -1), -1);
}

TEST(PrefsStore, SecondGameLeavesABrokenStoreAndTheFreshOneAlone) {
    TempDir dir;
    WriteFile(dir / "progress.db", "junk");
    PrefsStore first;
    ASSERT_TRUE(first.Open(dir.Path()));
    first.WriteInt("CurrentLevel", 2);
    struct stat made {};
    // The inode is noted because a replaced file could hold the same values; a different st_ino
    // would reveal the swap.
    ASSERT_EQ(::stat((dir / "progress.db").c_str(), &made), 0);

    EXPECT_TRUE(InChild([&] {
        PrefsStore second;
        return !second.Open(dir.Path()) && second.ReadInt("CurrentLevel") == 2;
    }));
    EXPECT_EQ(BrokenFiles(dir.Path()).size(), 1u);
    struct stat now {};
    ASSERT_EQ(::stat((dir / "progress.db").c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, made.st_ino) << "the fresh store was replaced";

    // A broken store seen while the folder is held elsewhere is not moved aside either.
    first.Close();
    // This round sets "junk again" aside, which brings the number of kept files to two before the
    // blocked attempt.
    WriteFile(dir / "progress.db", "junk again");
    ASSERT_TRUE(first.Open(dir.Path()));
    first.Close();
    // The open has no O_CREAT, so it relies on progress.lock left by the earlier runs. flock ties
    // the lock to this open file and not to the process, so another open of the lock file
    // conflicts even here, without a child.
    const int holder = ::open((dir / "progress.lock").c_str(), O_RDWR);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    WriteFile(dir / "progress.db", "more junk");
    PrefsStore blocked;
    EXPECT_FALSE(blocked.Open(dir.Path()));
    EXPECT_EQ(ReadFile(dir / "progress.db"), "more junk");
    // The two are "junk" and "junk again"; "more junk" stays in place while the lock is held.
    EXPECT_EQ(BrokenFiles(dir.Path()).size(), 2u);
    ::close(holder);
}

// A table that cannot take updates would leave every later run in memory; its values move into a
// fresh store and the old file is kept.
TEST(PrefsStore, TableWithoutAKeyIsCopiedIntoAFreshStore) {
    // Neither schema declares key as primary or unique. The second also has a column the store
    // does not use, which must not stop the copy.
    for (const char* schema : {"CREATE TABLE prefs (key TEXT, value INTEGER)",
                               "CREATE TABLE prefs (key TEXT NOT NULL, value INTEGER NOT NULL, note TEXT)"}) {
        SCOPED_TRACE(schema);
        TempDir dir;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "progress.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_exec(db, "INSERT INTO prefs (key, value) VALUES ('CurrentLevel', 4), ('LevelPoints', 120)", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
        // Taken after sqlite3_close, so that the bytes are final and can be compared with the kept
        // file.
        const std::string original = ReadFile(dir / "progress.db");

        const std::size_t cursor = Log::LineCount();
        {
            PrefsStore store;
            ASSERT_TRUE(store.Open(dir.Path()));
            EXPECT_EQ(Log::LinesSince(cursor).size(), 1u);
            EXPECT_EQ(store.ReadInt("CurrentLevel"), 4);
            store.WriteInt("Story", 1);
        }
        const std::vector<std::string> broken = BrokenFiles(dir.Path());
        ASSERT_EQ(broken.size(), 1u);
        EXPECT_TRUE(ReadFile(dir / broken[0]) == original);

        // The next run must find the two copied values and the new one, and must accept the store
        // without setting a second file aside.
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir.Path()));
        EXPECT_EQ(store.ReadInt("CurrentLevel"), 4);
        EXPECT_EQ(store.ReadInt("LevelPoints"), 120);
        EXPECT_EQ(store.ReadInt("Story"), 1);
        EXPECT_EQ(BrokenFiles(dir.Path()).size(), 1u);
    }
}

// Reading through the log needs an index file beside the store, which a full disk cannot hold.
// Mounting a tiny file system needs root.
TEST(PrefsStore, FullDiskStillReadsTheStoredProgress) {
    TempDir dir;
    const std::string disk = dir / "disk";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "cannot mount a small disk";
    // Unmounts on every way out, failed ASSERTs included. It is declared after dir and before the
    // stores, so the stores close first, then the disk goes, then the folder is removed.
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(disk));
        store.WriteInt("CurrentLevel", 8);
        store.WriteInt("UnlockedLevels", 8);
    }
    // Fill every block that is left.
    {
        std::ofstream filler(disk + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        // The stream converts to false once a write fails, which ends the loop when the disk is
        // full.
        while (filler.write(block.data(), block.size())) {}
    }
    const std::size_t cursor = Log::LineCount();
    PrefsStore store;
    // False here means that changes will not be saved, not that nothing was read: both stored
    // values must still be available.
    EXPECT_FALSE(store.Open(disk));
    EXPECT_EQ(store.ReadInt("CurrentLevel"), 8);
    EXPECT_EQ(store.ReadInt("UnlockedLevels"), 8);
    const std::vector<std::string> lines = Log::LinesSince(cursor);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("read"), std::string::npos) << lines[0];
    EXPECT_TRUE(BrokenFiles(disk).empty());
    store.WriteInt("CurrentLevel", 9);
    EXPECT_EQ(store.ReadInt("CurrentLevel"), 9);
}

// The time stamp in the kept name counts whole seconds, and three quick rounds usually fall within
// one. Comparing the contents shows that no kept file overwrote another.
TEST(PrefsStore, BrokenFilesOfTheSameSecondGetDistinctNames) {
    TempDir dir;
    PrefsStore store;
    for (int i = 0; i < 3; ++i) {
        // In the first round the store has not been opened yet, so Close must accept that too.
        store.Close();
        WriteFile(dir / "progress.db", "junk " + std::to_string(i));
        ASSERT_TRUE(store.Open(dir.Path()));
    }
    const std::vector<std::string> broken = BrokenFiles(dir.Path());
    ASSERT_EQ(broken.size(), 3u);
    std::vector<std::string> contents;
    for (const std::string& name : broken) contents.push_back(ReadFile(dir / name));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"junk 0", "junk 1", "junk 2"}));
}

TEST(PrefsStore, RowsThatAreNotIntsAreIgnoredNotFatal) {
    TempDir dir;
    MakeRealStore(dir);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "progress.db").c_str(), &db), SQLITE_OK);
    // 9000000000 is above INT_MAX (2147483647), 'seven' is text and 1.5 is not whole, so these
    // three rows cannot be read as ints. They share one log line, and the good row beside them
    // still counts.
    sqlite3_exec(db,
                 "INSERT INTO prefs VALUES ('text', 'seven'), ('huge', 9000000000), ('real', 1.5), ('ok', 5)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);

    const std::size_t cursor = Log::LineCount();
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir.Path()));
    EXPECT_TRUE(BrokenFiles(dir.Path()).empty());
    EXPECT_EQ(Log::LinesSince(cursor).size(), 1u);
    EXPECT_EQ(store.ReadInt("ok"), 5);
    EXPECT_EQ(store.ReadInt("level 3 best time in tenths"), 3);
    for (const char* key : {"text", "huge", "real"}) EXPECT_EQ(store.ReadInt(key, -1), -1) << key;
    // A row that was ignored must not block its key: writing replaces it, and the value survives a
    // reopen.
    store.WriteInt("huge", 8);
    store.Close();
    ASSERT_TRUE(store.Open(dir.Path()));
    EXPECT_EQ(store.ReadInt("huge", -1), 8);
}

// A process that dies inside a transaction leaves a hot journal that only a writer may roll back;
// the store must open (with the committed values) rather than fall back to memory for good.
TEST(PrefsStore, StoreLeftByACrashInsideATransactionIsRecovered) {
    TempDir dir;
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir.Path()));
        store.WriteInt("CurrentLevel", 5);
    }
    const std::string path = dir / "progress.db";
    // The store above is already closed. The child needs that to leave write-ahead logging, and an
    // SQLite connection must not be carried across a fork.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // A tiny cache makes the open transaction spill into the file, so its journal is hot.
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA cache_size=1; BEGIN", nullptr, nullptr, nullptr);
        // 2000 rows are far more than a one-page cache holds, so uncommitted pages reach
        // progress.db before the child exits.
        for (int i = 0; i < 2000; ++i) {
            const std::string sql = "INSERT INTO prefs VALUES ('k" + std::to_string(i) + "', " + std::to_string(i) + ")";
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        }
        ::_exit(0);  // dies holding the transaction
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Proves that the crash left a journal; without it, the checks below would pass on an
    // untouched store.
    ASSERT_TRUE(fs::exists(path + "-journal"));

    const std::size_t cursor = Log::LineCount();
    PrefsStore reopened;
    ASSERT_TRUE(reopened.Open(dir.Path()));
    EXPECT_TRUE(reopened.Persistent());
    EXPECT_TRUE(Log::LinesSince(cursor).empty());
    EXPECT_TRUE(BrokenFiles(dir.Path()).empty());
    EXPECT_EQ(reopened.ReadInt("CurrentLevel", -1), 5);
    // The row belonged to the transaction that never committed, so the rollback must have removed
    // it.
    EXPECT_EQ(reopened.ReadInt("k7", -1), -1);
}

TEST(PrefsStore, FailedWriteIsKeptInMemoryAndSavedByTheNextWrite) {
    TempDir dir;
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir.Path()));
    store.WriteInt("Story", 1);

    // Another connection holding the write lock makes our write fail once the busy wait runs out.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "progress.db").c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without changing a row.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    const std::size_t cursor = Log::LineCount();
    // This call blocks until the busy wait is over, then keeps the value in memory and logs one
    // line.
    store.WriteInt("Story", 2);
    EXPECT_EQ(store.ReadInt("Story"), 2);
    const std::vector<std::string> lines = Log::LinesSince(cursor);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("'Story'"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("memory"), std::string::npos) << lines[0];

    // The same value again is not skipped as unchanged: it is not on disk yet.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store.WriteInt("Story", 2);
    // Still one line since the cursor: the second attempt saved without complaint.
    EXPECT_EQ(Log::LineCount(), cursor + 1);
    store.Close();
    ASSERT_TRUE(store.Open(dir.Path()));
    EXPECT_EQ(store.ReadInt("Story"), 2);
}

TEST(PrefsStore, RunsFromMemoryWhenNoStoreCanBeMade) {
    TempDir dir;
    WriteFile(dir / "plain-file", "x");
    const std::size_t cursor = Log::LineCount();
    PrefsStore store;
    // A regular file stands where a parent folder is needed, so creating the path fails for root
    // as well.
    EXPECT_FALSE(store.Open(dir / "plain-file/mechshift"));
    EXPECT_FALSE(store.Persistent());
    const std::vector<std::string> lines = Log::LinesSince(cursor);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("memory"), std::string::npos) << lines[0];
    store.WriteInt("CurrentLevel", 5);
    EXPECT_EQ(store.ReadInt("CurrentLevel"), 5);
    // The warning comes once, at Open; later writes to memory add no lines.
    EXPECT_EQ(Log::LineCount(), cursor + 1);
}

TEST(PrefsStore, SoundStoreThatCannotBeWrittenIsReadFromMemoryAndLeftInPlace) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    TempDir dir;
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir.Path()));
        store.WriteInt("CurrentLevel", 6);
    }
    ::chmod((dir / "progress.db").c_str(), 0444);
    // This cursor serves both halves of the test, so the unwritable folder's message is the second
    // line, lines[1].
    const std::size_t cursor = Log::LineCount();
    PrefsStore store;
    EXPECT_FALSE(store.Open(dir.Path()));
    EXPECT_EQ(Log::LinesSince(cursor).size(), 1u);
    EXPECT_EQ(store.ReadInt("CurrentLevel"), 6);
    store.WriteInt("CurrentLevel", 7);
    EXPECT_EQ(store.ReadInt("CurrentLevel"), 7);
    EXPECT_TRUE(BrokenFiles(dir.Path()).empty());

    // An unwritable folder with no store in it yet.
    TempDir empty;
    ::chmod(empty.Path().c_str(), 0500);
    EXPECT_FALSE(store.Open(empty.Path()));
    // The same object held 7 for the first folder; -1 shows that Open dropped those values.
    EXPECT_EQ(store.ReadInt("CurrentLevel", -1), -1);
    const std::vector<std::string> lines = Log::LinesSince(cursor);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("not writable"), std::string::npos) << lines[1];
}

// An unset, empty or relative XDG_DATA_HOME leads to the folder under HOME: "relative/dir" gives
// /home/pilot/.local/share/mechshift. Only the absolute path is used, with "/mechshift" added.
TEST(PrefsStore, DefaultDataDirFollowsXdgThenHome) {
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/xdg/data", "/xdg/data/mechshift"},
        {std::nullopt, "/home/pilot/.local/share/mechshift"},
        {"", "/home/pilot/.local/share/mechshift"},
        {"relative/dir", "/home/pilot/.local/share/mechshift"},
    };
    // HOME is fixed for the whole loop, so the expected paths do not depend on the user who runs
    // the tests.
    const ScopedEnv home("HOME", "/home/pilot");
    for (const Case& c : cases) {
        const ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(PrefsStore::DefaultDataDir(), c.expected) << c.xdg.value_or("(unset)");
    }
}

}  // namespace
}  // namespace ms
