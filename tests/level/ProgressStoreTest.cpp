/*
 * Checks how ProgressStore treats stored numbers that lie outside the range of their key. Reading
 * clamps the result but leaves the stored value alone, while adding clamps and writes the result
 * back. Keys without a range pass through, limited only by the int type. The last test follows a
 * bad level number through a whole level start. Values are planted with SetPref, and Pref shows
 * what is really stored.
 */
#include <climits>

#include "LevelFixture.h"
#include "level/ProgressStore.h"

namespace ms::leveltest {
namespace {

// A damaged or hand-edited store must not stop the game: each key reads as the nearest valid value.
TEST(ProgressStore, StoredValuesAreReadInsideTheirRangesAndLoggedOnce) {
    struct Case {
        const char* key;
        int stored;
        int read;
    };
    const Case cases[] = {
        {"CurrentLevel", 1000, 19},
        {"UnlockedLevels", -3, 0},
        {"LevelPoints", INT_MIN, 0},
        {"RoboStrength", INT_MAX, 4},
        {"RobPower0", 2, 1},
        {"RobPower3", -1, 0},
        {"UnlockAnim1", 7, 1},
        {"UnlockAnim2", 5, 1},
        {"Story", 1000, 1},
        {"IsFirstTime", -8, 0},
    };
    LevelRun run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        run.SetPref(c.key, c.stored);
        // Taken after SetPref, so the count covers just the two reads below. Together they must
        // log a single line: the second read of the same key stays silent, while the next key in
        // the table still gets a line of its own.
        const std::size_t before = Log::LineCount();
        EXPECT_EQ(ProgressStore::ReadInt(c.key), c.read);
        EXPECT_EQ(ProgressStore::ReadInt(c.key), c.read);
        const std::vector<std::string> lines = Log::LinesSince(before);
        ASSERT_EQ(lines.size(), 1u);
        // The line has to name the key and the raw value, as in "CurrentLevel 1000", not the 19
        // that was returned.
        EXPECT_NE(lines[0].find(std::string(c.key) + " " + std::to_string(c.stored)), std::string::npos) << lines[0];
        EXPECT_EQ(run.Pref(c.key), c.stored);  // reading repairs nothing behind the player's back
    }

    // Values in range, and keys the game does not keep, pass as they are and say nothing.
    const std::size_t before = Log::LineCount();
    for (const Case& c : {Case{"CurrentLevel", 19, 19}, Case{"LevelPoints", INT_MAX, INT_MAX},
                          Case{"RoboStrength", 0, 0}, Case{"SomethingElse", -1000, -1000}}) {
        run.SetPref(c.key, c.stored);
        EXPECT_EQ(ProgressStore::ReadInt(c.key), c.read) << c.key;
    }
    // A key with nothing stored reads as 0 and, like the values above, adds no log line.
    EXPECT_EQ(ProgressStore::ReadInt("NeverWritten"), 0);
    EXPECT_EQ(Log::LineCount(), before);
}

TEST(ProgressStore, AddsSaturateAtTheEndsOfTheRange) {
    struct Case {
        const char* name;
        const char* key;
        int stored;
        int amount;
        int after;
    };
    // The first row would reach INT_MAX + 90, which an int cannot hold, so the sum has to be
    // limited without overflowing on the way. A stored value beyond its range also ends inside it:
    // strength INT_MAX plus 1 gives 4.
    const Case cases[] = {
        {"points past the largest int", "LevelPoints", INT_MAX - 10, 100, INT_MAX},
        {"points at the largest int", "LevelPoints", INT_MAX, 1, INT_MAX},
        {"points never below 0", "LevelPoints", 5, -10, 0},
        {"points", "LevelPoints", 120, 30, 150},
        {"strength past 4", "RoboStrength", 4, 1, 4},
        {"strength stored huge", "RoboStrength", INT_MAX, 1, 4},
        {"unlocked past the last level", "UnlockedLevels", 19, 1, 19},
        {"a key without a range", "SomethingElse", INT_MAX, 1, INT_MAX},
    };
    // One run serves the whole table. Rows that share a key do not disturb each other, because
    // each row overwrites its key before adding.
    LevelRun run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run.SetPref(c.key, c.stored);
        // The returned value and the stored one must agree, so a caller can use the result without
        // reading the key again.
        EXPECT_EQ(ProgressStore::Add(c.key, c.amount), c.after);
        EXPECT_EQ(run.Pref(c.key), c.after);
    }
}

TEST(ProgressStore, AStoredLevelPastTheLastPlaysTheLastLevel) {
    RunSetup setup;
    // Twenty levels give index 19 a real level object, which the activeSelf check below needs.
    setup.levels.assign(20, LevelSetup{});
    setup.levels[19].time = 77.0f;
    for (const auto& [stored, played] : {std::pair{1000, 19}, std::pair{-1, 0}}) {
        SCOPED_TRACE(stored);
        LevelRun run(setup);
        // Has to come before RunToLevelStart, since the level to play is chosen from this key on
        // the way there. 1000 then plays level 19 and -1 plays level 0.
        run.SetPref("CurrentLevel", stored);
        ASSERT_TRUE(run.RunToLevelStart());
        EXPECT_EQ(run.gm->levelNo, played);
        EXPECT_TRUE(run.levels[static_cast<std::size_t>(played)]->activeSelf());
        EXPECT_EQ(run.Events("Level " + std::to_string(played) + " Start"), 1u);
        EXPECT_TRUE(run.ui->Controls[0]->activeSelf());
    }
}

}  // namespace
}  // namespace ms::leveltest
