/*
 * Loads scenes from the test data folder through a SceneManager into a real Engine and checks the
 * objects, references, journal entries and errors that result. The fixture clears the shared
 * journal and the template and asset registries, then loads assets and templates again, so
 * leftovers of an earlier test cannot count. A blocking load made between frames is checked right
 * after the call, while a background load needs frames to be run because its switch waits for a
 * frame boundary. The journal shows which component callbacks ran and in what order. Failed loads
 * must report their reason and leave the active scene as it was.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "SceneTestTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateLibrary.h"

namespace ms {
namespace {

using scenetest::Gun;
using scenetest::Journal;
using scenetest::Stats;

// The path is joined by literal concatenation, so the build has to define MECHSHIFT_TEST_DIR as a
// quoted string.
const std::string kDataDir = MECHSHIFT_TEST_DIR "/scene/data";

// Compares by distance because rotated directions carry float rounding. The bound is absolute,
// which suits the small coordinates used here.
bool Near(const Vec3& a, const Vec3& b) { return Distance(a, b) < 1e-4f; }

// googletest makes a new fixture, and with it a new engine and manager, for each test. The
// registries and the journal outlive the fixture, hence the clearing on both ends.
class SceneLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // Types come first because the template data names these components. This runs before each
        // test, so registering the same types repeatedly must be accepted.
        scenetest::RegisterTypes();
        Journal().clear();
        Templates::Clear();
        Assets::Clear();
        std::string error;
        // A failed assertion in SetUp makes googletest skip the test body, so no test goes on with
        // half the data.
        ASSERT_TRUE(AssetLibrary::LoadAll(kDataDir, error)) << error;
        ASSERT_TRUE(TemplateLibrary::LoadAll(kDataDir, error)) << error;
    }
    void TearDown() override {
        Templates::Clear();
        Assets::Clear();
    }

    // Throws instead of asserting, since the ASSERT macros return void and cannot be used in a
    // function that returns a reference. googletest turns the exception into a failure of the
    // running test. A scene must be active before the call.
    GameObject& At(std::string_view path) {
        GameObject* o = engine.ActiveScene()->FindByPath(path);
        if (!o) throw std::runtime_error("no object at " + std::string(path));
        return *o;
    }
    // The reference belongs to the active scene, so look it up again after a switch.
    template <class T> T& Get(std::string_view path) {
        T* c = At(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no component at " + std::string(path));
        return *c;
    }
    // Steps of a sixtieth of a second: 60 frames are one second of game time at time scale 1.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
    }

    // The manager is built on the engine and must be declared after it. Members are destroyed in
    // reverse order, so the manager goes while the engine still exists.
    Engine engine{1};
    SceneManager manager{engine, kDataDir};
};

TEST_F(SceneLoad, GoodSceneBuildsWithValuesAndReferencesResolved) {
    ASSERT_TRUE(manager.LoadScene("First")) << SceneManager::LastError();
    EXPECT_EQ(manager.ActiveSceneName(), "First");
    EXPECT_EQ(engine.ActiveScene()->buildIndex(), 0);

    GameObject& player = At("/Player");
    EXPECT_EQ(player.tag(), "Player");
    EXPECT_EQ(player.layer(), 3);
    EXPECT_TRUE(Near(player.transform().localPosition(), {1, 2, 3}));
    EXPECT_TRUE(Near(player.transform().forward(), {1, 0, 0}));  // 90 degrees about Y turns forward to right
    EXPECT_TRUE(Near(player.transform().localScale(), {2, 2, 2}));

    // References below are compared by address with what a path lookup finds, which shows that
    // they lead to the live objects of this scene and not to equal copies.
    const Stats& s = Get<Stats>("/Player");
    EXPECT_EQ(s.health, 250);
    EXPECT_FLOAT_EQ(s.speed, 4.5f);
    EXPECT_TRUE(s.boss);
    EXPECT_EQ(s.title, "player");
    EXPECT_TRUE(Near(s.offset, {0, 1.5f, 0}));
    // A channel byte is divided by 255, so 128 gives about 0.502. A division by 256 would give 0.5
    // and fail here.
    EXPECT_FLOAT_EQ(s.tint.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(s.tint.a, 128.0f / 255.0f);
    EXPECT_EQ(s.icon.Name(), "icon");
    EXPECT_EQ(s.hit.Name(), "beep");
    // A template reference points at the template's own root, not at an instance in the scene.
    EXPECT_EQ(s.drop.Get(), &Templates::Find("Blast")->root());
    EXPECT_EQ(s.target.Get(), &At("/World/Spawn"));
    EXPECT_EQ(s.ally.Get(), &Get<Stats>("/Squad1"));
    EXPECT_EQ(s.gun.Get(), &Get<Gun>("/Player/Hand"));
    ASSERT_EQ(s.targets.size(), 3u);
    EXPECT_EQ(s.targets[0].Get(), &At("/World"));
    EXPECT_EQ(s.targets[1].Get(), &At("/World/Spawn"));
    // An empty entry keeps its place in the list, so the size stays 3 and later indexes would not
    // shift.
    EXPECT_TRUE(s.targets[2].IsNull());
    ASSERT_EQ(s.route.size(), 2u);
    EXPECT_FLOAT_EQ(s.route[0].wait, 0.5f);
    EXPECT_EQ(s.route[0].marker.Get(), &At("/World/Spawn"));
    EXPECT_TRUE(Near(s.route[1].position, {2, 0, 0}));

    // The path lookup finds inactive objects too. The object's active flag and the component's
    // enabled flag are separate, and both are off here.
    GameObject& hand = At("/Player/Hand");
    EXPECT_FALSE(hand.activeSelf());
    EXPECT_FALSE(Get<Gun>("/Player/Hand").IsEnabled());
    // The player's gun field and this owner field point at each other, so creation order alone
    // could not fill both: each end has to exist before the references are resolved.
    EXPECT_EQ(Get<Gun>("/Player/Hand").owner.Get(), &s);
}

TEST_F(SceneLoad, TemplateInstancesTakeOverridesAndPointIntoTheirOwnCopy) {
    ASSERT_TRUE(manager.LoadScene("First")) << SceneManager::LastError();
    GameObject& enemy = At("/Enemy1");
    EXPECT_FALSE(enemy.activeSelf());
    EXPECT_EQ(enemy.tag(), "Enemy");
    EXPECT_TRUE(Near(enemy.transform().localPosition(), {5, 0, 0}));
    EXPECT_TRUE(Near(enemy.transform().forward(), {1, 0, 0}));  // the template's rotation stays
    const Stats& es = Get<Stats>("/Enemy1");
    // The scene's override. The template keeps 30, as checked further down.
    EXPECT_EQ(es.health, 5);
    EXPECT_EQ(es.title, "enemy");
    EXPECT_EQ(es.target.Get(), &At("/Player"));
    // A reference inside the template has to be moved to the matching object of the copy, or every
    // instance would use the template's gun.
    EXPECT_EQ(es.gun.Get(), &Get<Gun>("/Enemy1/Gun"));
    EXPECT_EQ(es.drop.Get(), &Templates::Find("Blast")->root());
    EXPECT_FLOAT_EQ(Get<Gun>("/Enemy1/Gun/Muzzle").volume, 0.5f);
    // This owner leads out of the instance to the player, whereas the Leader's gun below is owned
    // by its own Leader.
    EXPECT_EQ(Get<Gun>("/Enemy1/Gun").owner.Get(), &Get<Stats>("/Player"));
    // The template itself is untouched by the instance's overrides.
    const GameObject& proto = Templates::Find("Enemy")->root();
    EXPECT_EQ(proto.GetComponent<Stats>()->health, 30);

    // A template made of template instances: its overrides and references survive both copies.
    const Stats& squad = Get<Stats>("/Squad1");
    EXPECT_EQ(squad.ally.Get(), &Get<Stats>("/Squad1/Leader"));
    ASSERT_EQ(squad.targets.size(), 2u);
    EXPECT_EQ(squad.targets[0].Get(), &At("/Squad1/Leader/Gun"));
    EXPECT_EQ(squad.targets[1].Get(), &At("/Squad1/Wing"));
    // Leader has 60 while Wing has the Enemy template's 30, so siblings inside one template do not
    // share their overrides.
    EXPECT_EQ(Get<Stats>("/Squad1/Leader").health, 60);
    EXPECT_EQ(Get<Stats>("/Squad1/Wing").health, 30);
    EXPECT_FLOAT_EQ(Get<Gun>("/Squad1/Leader/Gun/Muzzle").volume, 0.3f);
    EXPECT_FLOAT_EQ(Get<Gun>("/Squad1/Wing/Gun/Muzzle").volume, 0.8f);
    EXPECT_EQ(Get<Stats>("/Squad1/Wing").gun.Get(), &Get<Gun>("/Squad1/Wing/Gun"));
    EXPECT_EQ(Get<Stats>("/Squad1/Wing").target.Get(), &At("/Squad1/Wing/Gun/Muzzle"));
    EXPECT_EQ(Get<Gun>("/Squad1/Leader/Gun").owner.Get(), &Get<Stats>("/Squad1/Leader"));

    // Awake ran for active objects only, after the whole tree was built.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "enemy.Awake"), 2);  // Leader and Wing, not Enemy1
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "player.Awake"), 1);
}

TEST_F(SceneLoad, BuildListNamesScenesByIndex) {
    EXPECT_EQ(manager.SceneCount(), 3);
    EXPECT_EQ(manager.SceneNameAt(1), "Second");
    // Valid indexes are 0 to 2. One past the end gives an empty name, not a failure.
    EXPECT_EQ(manager.SceneNameAt(3), "");
    ASSERT_TRUE(manager.LoadScene(1)) << SceneManager::LastError();
    EXPECT_EQ(manager.ActiveSceneName(), "Second");
    EXPECT_EQ(engine.ActiveScene()->buildIndex(), 1);
    EXPECT_FALSE(manager.LoadScene(7));
    // LastError is read directly after each failed load, before the next failure replaces it.
    EXPECT_NE(SceneManager::LastError().find("no scene at build index 7 (the build list has 3)"), std::string::npos);
    EXPECT_FALSE(manager.LoadScene("Nowhere"));
    EXPECT_NE(SceneManager::LastError().find("scene \"Nowhere\" not found"), std::string::npos);
    EXPECT_EQ(manager.ActiveSceneName(), "Second");
}

TEST_F(SceneLoad, BrokenSceneAtStartFailsWithTheMessageAndLoadsNothing) {
    EXPECT_FALSE(manager.LoadScene("Broken"));
    const std::string error = SceneManager::LastError();
    EXPECT_NE(error.find("Broken.json: object /A, component Stats, field target: reference \"/Nowhere\" leads nowhere"),
              std::string::npos)
        << error;
    EXPECT_EQ(engine.ActiveScene(), nullptr);
    // Stats writes to the journal in Awake, so an empty journal shows that the load failed before
    // waking one.
    EXPECT_TRUE(Journal().empty());
}

TEST_F(SceneLoad, BrokenLaterLoadKeepsTheCurrentSceneAndLogs) {
    ASSERT_TRUE(manager.LoadScene("Second"));
    Scene* before = engine.ActiveScene();
    // The cursor limits the count below to lines logged by the broken load.
    const std::size_t logFrom = Log::LineCount();
    EXPECT_FALSE(manager.LoadScene("Broken"));
    EXPECT_EQ(engine.ActiveScene(), before);
    EXPECT_NE(engine.ActiveScene()->FindByPath("/Marker"), nullptr);
    EXPECT_EQ(Log::CountSince(logFrom, SceneManager::LastError()), 1u);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "broken.Awake"), 0);
}

TEST_F(SceneLoad, BlockingLoadInAFrameSwitchesAtTheFrameBoundary) {
    ASSERT_TRUE(manager.LoadScene("First"));
    GameObject* o = engine.ActiveScene()->CreateObject("Switch");
    o->AddComponent<scenetest::Switcher>()->scene = "Second";
    // Drops the Awake entries of the first scene, so that front() is the first thing written in
    // the coming frame.
    Journal().clear();
    Frames(1);
    EXPECT_EQ(Journal().front(), "asked in First");  // built, but the switch waited
    // The same single frame that took the request also made the switch at its boundary.
    EXPECT_EQ(manager.ActiveSceneName(), "Second");
    EXPECT_EQ(Journal().back(), "second.Awake");
}

TEST_F(SceneLoad, NewSceneCancelsTheOldScenesDelayedCallsAndSequences) {
    ASSERT_TRUE(manager.LoadScene("First"));
    Stats& player = Get<Stats>("/Player");
    player.Invoke("Tick", 0.5f);
    player.StartSequence(player.Loop(), "Loop");
    // Three frames are 0.05 s, too short for the Tick due at 0.5 s. The loop writes before its
    // first wait, and since the next turn falls right on that limit only a lower bound is checked.
    Frames(3);
    EXPECT_GE(std::count(Journal().begin(), Journal().end(), "player.Loop"), 1);
    ASSERT_TRUE(manager.LoadScene("Second"));
    Journal().clear();
    // One second of frames passes both the 0.5 s of the delayed call and many turns of the loop,
    // so either would show up if it had survived the switch.
    Frames(60);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "player.Loop"), 0);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "player.Tick"), 0);
}

// Frames until the operation ends, with a real-time limit so that a stuck load fails instead of hanging.
bool RunUntilDone(Engine& engine, const SceneLoadOperation& op, std::vector<float>& progress) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!op.isDone() && std::chrono::steady_clock::now() < limit) {
        progress.push_back(op.progress());
        engine.Frame(1.0 / 60.0);
        // Gives the loading thread real time to work, since the frames themselves run faster than
        // real time.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One more sample after the loop, so back() is the final progress even when no frame was
    // needed.
    progress.push_back(op.progress());
    return op.isDone();
}

TEST_F(SceneLoad, AsyncLoadSwitchesAtAFrameBoundaryEvenAtTimeScaleZero) {
    ASSERT_TRUE(manager.LoadScene("Second"));
    // Game time stands still from here on, so the load has to advance by frames and not by scaled
    // seconds.
    Time::SetTimeScale(0.0f);
    Journal().clear();
    auto op = manager.LoadSceneAsync("First");
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(manager.ActiveSceneName(), "Second");  // never before a frame boundary
    std::vector<float> progress;
    ASSERT_TRUE(RunUntilDone(engine, *op, progress));
    EXPECT_TRUE(op->switched()) << op->error();
    EXPECT_EQ(manager.ActiveSceneName(), "First");
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_NE(engine.ActiveScene()->FindByPath("/Squad1/Leader/Gun"), nullptr);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "player.Awake"), 1);
}

// Work on the loading thread that reports half way, then waits to be let go.
class GatedWork : public EngineSystem {
public:
    BackgroundWork PrepareInBackground(const Scene&) override {
        // The closure keeps a pointer to this object, which therefore has to outlive the
        // background work.
        return [this](const ProgressReport& report) {
            report(0.5f);
            // Set after the report, so whoever sees the flag knows that the 0.5 has already been
            // handed over.
            halfway = true;
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (gated && !open && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
        };
    }
    // A plain bool is enough because it is set before the load starts. The two flags below change
    // while both threads run and need to be atomic.
    bool gated = true;
    std::atomic<bool> open{false};
    std::atomic<bool> halfway{false};
};

// The bar moves while the systems prepare the scene, and is full for a frame before the scene goes.
TEST_F(SceneLoad, AsyncProgressFollowsTheBackgroundWorkAndIsFullBeforeTheSwitch) {
    for (const int lockstep : {0, 2}) {
        SCOPED_TRACE("lockstep " + std::to_string(lockstep));
        ASSERT_TRUE(manager.LoadScene("Second"));
        GatedWork work;
        // With the gate shut in lockstep, the frame would wait for the work while the work waited
        // for this loop to open the gate, until the time limit ran out.
        work.gated = lockstep == 0;  // in lockstep the boundary waits for the work
        engine.AddSystem(&work);
        manager.SetLockstepFrames(lockstep);
        auto op = manager.LoadSceneAsync("First");
        std::vector<float> seen;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Ends on full progress and not on isDone(), to catch the state between the two.
        while (op->progress() < 1.0f && std::chrono::steady_clock::now() < limit) {
            seen.push_back(op->progress());
            if (work.halfway && !work.open && lockstep == 0) {
                // Made, and half way through the only preparation: 0.3 + 0.1 + 0.55 / 2.
                EXPECT_NEAR(op->progress(), 0.675f, 1e-4f);
                EXPECT_EQ(manager.ActiveSceneName(), "Second");
                // Opened only after the checks, since the progress is steady only while the work
                // is held.
                work.open = true;
            }
            engine.Frame(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        seen.push_back(op->progress());
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        ASSERT_FLOAT_EQ(seen.back(), 1.0f);
        EXPECT_FALSE(op->isDone());
        EXPECT_EQ(manager.ActiveSceneName(), "Second");
        if (lockstep == 2) {  // full after the first boundary, in every run
            // One value from before the first frame and the 1.0 read after it.
            EXPECT_EQ(seen.size(), 2u);
        }
        engine.Frame(1.0 / 60.0);
        EXPECT_TRUE(op->switched()) << op->error();
        EXPECT_EQ(manager.ActiveSceneName(), "First");
        EXPECT_FLOAT_EQ(op->progress(), 1.0f);
        // The engine was given a pointer to a local that ends with this pass of the loop.
        engine.RemoveSystem(&work);
    }
}

TEST_F(SceneLoad, AsyncLoadWithErrorsEndsWithoutSwitching) {
    ASSERT_TRUE(manager.LoadScene("Second"));
    Scene* before = engine.ActiveScene();
    const std::size_t logFrom = Log::LineCount();
    auto op = manager.LoadSceneAsync("Broken");
    std::vector<float> progress;
    ASSERT_TRUE(RunUntilDone(engine, *op, progress));
    // Done only means that the operation has ended; switched() tells whether the scene changed.
    EXPECT_FALSE(op->switched());
    EXPECT_NE(op->error().find("leads nowhere"), std::string::npos) << op->error();
    EXPECT_EQ(engine.ActiveScene(), before);
    EXPECT_EQ(Log::CountSince(logFrom, op->error()), 1u);

    auto missing = manager.LoadSceneAsync("Nowhere");
    // An unknown name is settled within the call, with no frame run.
    EXPECT_TRUE(missing->isDone());
    EXPECT_FALSE(missing->switched());
}

TEST_F(SceneLoad, NewerLoadReplacesABackgroundOne) {
    ASSERT_TRUE(manager.LoadScene("Second"));
    auto first = manager.LoadSceneAsync("First");
    ASSERT_TRUE(manager.LoadScene("Second"));
    EXPECT_TRUE(first->isDone());
    EXPECT_FALSE(first->switched());
    // Frames in which the abandoned load would take over if it were still pending.
    Frames(5);
    EXPECT_EQ(manager.ActiveSceneName(), "Second");
}

}  // namespace
}  // namespace ms
