/*
 * Tests where, when and how many enemies appear, both in the opening wave at the level start and
 * as replacements for killed ones. The two are tied together by the index in an enemy's
 * SpawnLocation: AddToReward receives the killed enemy's index, and after a delay in game time a
 * new enemy comes at that point. The tests count enemies with Live before and after, and RunSetup
 * fixes the number of points, the wave size and the random seed.
 */
#include <set>

#include "LevelFixture.h"

namespace ms::leveltest {
namespace {

// A set drops repeated indices, so a set as large as the list of enemies proves that no two share
// a point.
std::set<int> IndicesOf(const std::vector<GameObject*>& enemies) {
    std::set<int> out;
    for (const GameObject* e : enemies) out.insert(e->GetComponent<SpawnLocation>()->GetIndex());
    return out;
}

TEST(OpeningWave, TakesDistinctPointsNeverTheFirstOrTheLast) {
    // The points are drawn at random, so one seed could pass by luck; eight fixed seeds vary the
    // draw and keep a failure repeatable.
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        RunSetup setup;
        setup.seed = seed;
        LevelRun run(setup);
        ASSERT_TRUE(run.RunToLevelStart());
        const std::vector<GameObject*> enemies = run.Live("Enemy");
        ASSERT_EQ(enemies.size(), 5u);
        for (const GameObject* e : enemies) {
            const int index = e->GetComponent<SpawnLocation>()->GetIndex();
            EXPECT_EQ(LevelRun::PointOf(*e), index);
            EXPECT_GE(index, 1);
            EXPECT_LE(index, 7);
        }
        const std::set<int> points = IndicesOf(enemies);
        EXPECT_EQ(points.size(), 5u);
        // The manager's own record of drawn points must match the indices the enemies carry.
        EXPECT_EQ(std::set<int>(run.gm->randomPoints.begin(), run.gm->randomPoints.end()), points);
        for (const Ref<Transform>& slot : run.gm->spawnedEnemy) EXPECT_TRUE(slot);
        EXPECT_FALSE(run.gm->spawnOnce);
    }
}

TEST(OpeningWave, SizesAndTooFewPoints) {
    struct Case {
        const char* name;
        int points;
        int wave;
        std::size_t placed;
        bool complains;
    };
    // The first and the last point are left out of the draw, so 9 points offer seven places and 5
    // points offer three. An empty wave is a valid setup and logs no complaint, unlike a wave that
    // cannot be placed in full.
    const Case cases[] = {
        {"empty wave", 9, 0, 0, false},
        {"wave filling points 1 to 7", 9, 7, 7, false},
        // Only points 1..3 can be drawn: the wave stops there instead of drawing forever.
        {"more enemies than points", 5, 5, 3, true},
        {"no spawn points at all", 0, 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunSetup setup;
        setup.spawnPoints = c.points;
        setup.wave = c.wave;
        LevelRun run(setup);
        ASSERT_TRUE(run.RunToLevelStart());
        EXPECT_EQ(run.Live("Enemy").size(), c.placed);
        EXPECT_EQ(IndicesOf(run.Live("Enemy")).size(), c.placed);
        // The flag ends up false even when the wave was empty or cut short.
        EXPECT_FALSE(run.gm->spawnOnce);
        bool complained = false;
        for (const std::string& line : Log::LinesSince(run.logStart)) {
            complained |= line.find("opening wave") != std::string::npos;
        }
        EXPECT_EQ(complained, c.complains);
        EXPECT_EQ(run.Events("Level 0 Start"), 1u);  // the level still starts
    }
}

TEST(Replacement, ComesAtTheKilledEnemysPointAfterTwelveAndAHalfSeconds) {
    struct Case {
        const char* name;
        int killedIndex;
        int counterBefore;
        int expectedPoint;  // -1: no point to appear at
        int counterAfter;
    };
    // An index above 0 names the point itself and sets the counter to one past it: 3 gives point 3
    // and counter 4. Index 0 falls back on the counter, so counter 4 gives point 4 and then 5.
    // Index 20 has no point, so no enemy comes and the counter stays at 20.
    const Case cases[] = {
        {"from spawn point 3", 3, 0, 3, 4},
        {"index 0 takes the counter's point", 0, 4, 4, 5},
        {"index 0 with a fresh counter", 0, 0, 0, 1},
        {"beyond the last point", 20, 0, -1, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelRun run;
        ASSERT_TRUE(run.RunToLevelStart());
        // Set after the level start, so that whatever the opening wave did to the counter does not
        // reach the case.
        run.gm->spawnCounter = c.counterBefore;
        const std::size_t before = run.Live("Enemy").size();
        run.ui->AddToReward(10, c.killedIndex);
        EXPECT_EQ(run.ui->currentPoints, 10);
        EXPECT_EQ(run.ui->killCount, 1);
        // The counts at 12.4 s and 12.6 s enclose the delay of twelve and a half seconds.
        run.RunFor(12.4);
        EXPECT_EQ(run.Live("Enemy").size(), before);
        run.RunFor(0.2);
        EXPECT_EQ(run.gm->spawnCounter, c.counterAfter);
        const std::vector<GameObject*> after = run.Live("Enemy");
        if (c.expectedPoint < 0) {
            EXPECT_EQ(after.size(), before);
            continue;
        }
        ASSERT_EQ(after.size(), before + 1);
        // Relies on Live listing the newest object last.
        const GameObject* newest = after.back();
        EXPECT_EQ(newest->GetComponent<SpawnLocation>()->GetIndex(), c.expectedPoint);
        EXPECT_EQ(LevelRun::PointOf(*newest), c.expectedPoint);
        EXPECT_EQ(newest->transform().parent(), nullptr);
    }
}

TEST(Replacement, TrafficCarRewardsAndPauseBringNoEnemy) {
    LevelRun run;
    ASSERT_TRUE(run.RunToLevelStart());
    const std::size_t before = run.Live("Enemy").size();
    // Without an index the points still count, but the call is neither a kill nor a reason for a
    // replacement.
    run.ui->AddToReward(15);  // a traffic car
    EXPECT_EQ(run.ui->currentPoints, 15);
    EXPECT_EQ(run.ui->killCount, 0);
    run.ui->AddToReward(10, 2);
    run.RunFor(6.0);
    Time::SetTimeScale(0.0f);
    run.Frames(2000);  // paused: the replacement waits
    EXPECT_EQ(run.Live("Enemy").size(), before);
    Time::SetTimeScale(1.0f);
    // Makes 13 s of game time since the kill, 6 before the pause and 7 after it, which is past the
    // 12.5 s delay. The paused frames add nothing.
    run.RunFor(7.0);
    EXPECT_EQ(run.Live("Enemy").size(), before + 1);  // only the robot's replacement
}

TEST(Replacement, OnlyTheFirstFiveKindsAreSpawned) {
    RunSetup setup;
    setup.enemyKinds = 6;
    setup.wave = 7;
    LevelRun run(setup);
    ASSERT_TRUE(run.RunToLevelStart());
    // The argument runs through 1 to 7 over and over. With the wave of 7 this makes 47 enemies,
    // enough draws for the five allowed kinds to turn up, while the sixth, Enemy5, must stay
    // absent.
    for (int i = 0; i < 40; ++i) run.gm->SpawnEnemyOnce(1 + i % 7);
    std::set<std::string> kinds;
    for (const GameObject* e : run.Live("Enemy")) kinds.insert(e->name());
    EXPECT_EQ(kinds.size(), 5u);
    EXPECT_TRUE(run.Live("Enemy5").empty());
}

}  // namespace
}  // namespace ms::leveltest
