#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

#include "GameplayFixture.h"
#include "platform/navigationcomp/NavMeshAgent.h"
#include "platform/navigationcomp/NavSceneGeometry.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/MeshCollider.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/scene/SceneManager.h"

namespace ms {
namespace {

using test::GameplayFixture;

constexpr float kObstacleHalf = 3.0f;

GameObject* AddBox(Scene& s, const char* name, const Vec3& position, const Vec3& size) {
    GameObject* o = s.CreateObject(name);
    o->transform().SetPosition(position);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
}

// A 40 x 40 floor whose top is at y = 0 and a 6 x 6 block in its middle, made as a scene load makes
// it: built first, then switched to (the mesh is made before the objects wake).
std::unique_ptr<Scene> FloorWithObstacle(const char* name = "Nav") {
    auto s = std::make_unique<Scene>(name);
    s->BeginBuild();
    AddBox(*s, "Floor", {0, -0.5f, 0}, {40, 1, 40});
    AddBox(*s, "Block", {0, 1.5f, 0}, {2 * kObstacleHalf, 3, 2 * kObstacleHalf});
    return s;
}

NavMeshAgent* AddAgent(Scene& s, const Vec3& at) {
    GameObject* o = s.CreateObject("Walker");
    o->transform().SetPosition(at);
    return o->AddComponent<NavMeshAgent>();
}

bool InsideBlock(const Vec3& p) { return std::abs(p.x) < kObstacleHalf && std::abs(p.z) < kObstacleHalf; }

TEST(NavSceneGeometry, TakesOnlyStaticSolidColliders) {
    GameplayFixture f;
    Scene s("Geometry");
    s.BeginBuild();
    AddBox(s, "Static", {0, 0, 0}, {2, 2, 2});
    AddBox(s, "Dynamic", {5, 0, 0}, {2, 2, 2})->AddComponent<Rigidbody>();
    GameObject* rider = s.CreateObject("Rider", &s.FindByPath("/Dynamic")->transform());
    rider->AddComponent<BoxCollider>();
    AddBox(s, "Trigger", {9, 0, 0}, {2, 2, 2})->GetComponent<BoxCollider>()->isTrigger = true;
    AddBox(s, "Hidden", {9, 0, 0}, {2, 2, 2})->SetActive(false);
    AddBox(s, "Off", {9, 0, 0}, {2, 2, 2})->GetComponent<BoxCollider>()->SetEnabled(false);
    GameObject* turned = AddBox(s, "Turned", {0, 0, 9}, {2, 2, 2});
    turned->transform().SetEulerAngles({0, 30, 0});
    GameObject* plane = s.CreateObject("Ground");
    plane->transform().SetLocalScale({4, 1, 4});
    plane->AddComponent<MeshCollider>()->mesh = "Plane";

    const NavGeometry g = NavSceneGeometry::Collect(s);
    // The static box (solid), the turned box (surfaces only) and the plane; the plane's 40 x 40 is
    // cut into 10-unit cells.
    ASSERT_EQ(g.solids.size(), 1u);
    EXPECT_EQ(g.solids[0].min, (Vec3{-1, -1, -1}));
    EXPECT_EQ(g.solids[0].max, (Vec3{1, 1, 1}));
    EXPECT_EQ(g.TriangleCount(), 12 + 12 + 4 * 4 * 2);
}

TEST(NavMeshAgent, WalksAroundAnObstacleToItsDestination) {
    GameplayFixture f;
    auto s = FloorWithObstacle();
    NavMeshAgent* agent = AddAgent(*s, {-12, 0, 0});
    f.engine.SetScene(std::move(s));
    ASSERT_NE(f.navigation.Mesh(), nullptr);
    ASSERT_TRUE(agent->isOnNavMesh);

    // Written as a script writes it: the field alone.
    agent->destination = {12, 0, 0};
    bool crossed = false;
    const bool arrived = f.FramesUntil(60 * 20, [&] {
        crossed = crossed || InsideBlock(agent->transform().position());
        return Distance(agent->transform().position(), {12, 0, 0}) < 0.3f && !agent->hasPath;
    });
    EXPECT_TRUE(arrived) << "at " << agent->transform().position().x << ", " << agent->transform().position().z;
    EXPECT_FALSE(crossed);
    EXPECT_NEAR(agent->velocity.Length(), 0.0f, 0.2f);
    // It faced its way: toward +X at the end of the last leg.
    EXPECT_GT(agent->transform().forward().x, 0.5f);
}

TEST(NavMeshAgent, StopsAtTheStoppingDistanceAndHoldsWhenStopped) {
    GameplayFixture f;
    auto s = FloorWithObstacle();
    NavMeshAgent* agent = AddAgent(*s, {-12, 0, -10});
    f.engine.SetScene(std::move(s));
    agent->stoppingDistance = 4.0f;
    ASSERT_TRUE(agent->SetDestination({12, 0, -10}));
    f.Frames(30);
    agent->isStopped = true;
    f.Frames(60);  // braking takes well under a second
    const Vec3 held = agent->transform().position();
    f.Frames(30);
    EXPECT_LT(Distance(agent->transform().position(), held), 0.01f);
    EXPECT_TRUE(agent->hasPath);  // stopped, not arrived

    agent->isStopped = false;
    ASSERT_TRUE(f.FramesUntil(60 * 15, [&] { return !agent->hasPath; }));
    f.Frames(30);
    const float left = Distance(agent->transform().position(), {12, 0, -10});
    EXPECT_GT(left, 3.0f);
    EXPECT_LT(left, 4.5f);
}

TEST(NavMeshAgent, DisabledIsOffTheMeshAndComesBackWhereItsObjectIs) {
    GameplayFixture f;
    auto s = FloorWithObstacle();
    NavMeshAgent* agent = AddAgent(*s, {-12, 0, 10});
    f.engine.SetScene(std::move(s));
    agent->SetDestination({12, 0, 10});
    f.Frames(20);

    agent->SetEnabled(false);
    EXPECT_FALSE(agent->isOnNavMesh);
    EXPECT_FALSE(agent->hasPath);
    EXPECT_FALSE(agent->SetDestination({0, 0, 10}));
    EXPECT_FALSE(agent->Warp({0, 0, 10}));
    const Vec3 parked = agent->transform().position();
    f.Frames(30);
    EXPECT_EQ(agent->transform().position(), parked);

    agent->transform().SetPosition({5, 0, -12});
    agent->SetEnabled(true);
    EXPECT_TRUE(agent->isOnNavMesh);
    EXPECT_FALSE(agent->hasPath);
    f.Frames(10);
    EXPECT_LT(Distance(agent->transform().position(), {5, 0, -12}), 0.2f);

    // Off the mesh altogether: far from any walkable surface.
    agent->SetEnabled(false);
    agent->transform().SetPosition({200, 0, 200});
    agent->SetEnabled(true);
    EXPECT_FALSE(agent->isOnNavMesh);
}

TEST(NavMeshAgent, CodeMovesWarpTheAgent) {
    GameplayFixture f;
    auto s = FloorWithObstacle();
    NavMeshAgent* agent = AddAgent(*s, {-12, 0, 10});
    f.engine.SetScene(std::move(s));
    f.Frames(2);
    agent->transform().SetPosition({10, 0, -10});
    f.Frames(5);
    EXPECT_LT(Distance(agent->transform().position(), {10, 0, -10}), 0.2f);
    ASSERT_TRUE(agent->Warp({-10, 0, -10}));
    EXPECT_LT(Distance(agent->transform().position(), {-10, 0, -10}), 0.2f);
}

TEST(NavigationSystem, TheCacheMakesTheSecondLoadSkipTheBuild) {
    test::TempDir dir;
    GameplayFixture f;
    f.navigation.SetCacheDirectory(dir.Path());
    f.engine.SetScene(FloorWithObstacle("First"));
    ASSERT_NE(f.navigation.Mesh(), nullptr);
    EXPECT_EQ(f.navigation.BuildCount(), 1);
    EXPECT_FALSE(f.navigation.MeshFromCache());
    EXPECT_FALSE(std::filesystem::is_empty(dir.Path()));

    f.engine.SetScene(FloorWithObstacle("Again"));
    ASSERT_NE(f.navigation.Mesh(), nullptr);
    EXPECT_EQ(f.navigation.BuildCount(), 1);
    EXPECT_TRUE(f.navigation.MeshFromCache());

    // Other geometry is another key.
    auto moved = FloorWithObstacle("Moved");
    moved->FindByPath("/Block")->transform().SetPosition({5, 1.5f, 0});
    f.engine.SetScene(std::move(moved));
    EXPECT_EQ(f.navigation.BuildCount(), 2);

    // A scene without level geometry has no mesh; its agents are off it.
    auto empty = std::make_unique<Scene>("Menu");
    empty->BeginBuild();
    NavMeshAgent* agent = AddAgent(*empty, {0, 0, 0});
    f.engine.SetScene(std::move(empty));
    EXPECT_EQ(f.navigation.Mesh(), nullptr);
    EXPECT_FALSE(agent->isOnNavMesh);
    f.Frames(2);
}

// Frames until `done` holds, a millisecond apart: loads run on other threads in real time.
template <class F> bool FramesWhileLoading(GameplayFixture& f, F&& done) {
    for (int i = 0; i < 10000 && !done(); ++i) {
        f.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// A scene loaded in the background has its mesh made on the loading thread before the switch, so
// its agents are on it when they wake, in the window's timing and in lockstep runs alike.
TEST(NavigationSystem, BackgroundLoadsMakeTheMeshOnTheLoadingThread) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "scenes");
    test::WriteFile(dir / "build.json", R"({"scenes": ["Street"]})");
    test::WriteFile(dir / "scenes/Street.json", R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
        {"name": "Block", "position": [0, 1.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [6, 3, 6]}}]},
        {"name": "Walker", "position": [-10, 0, 0], "components": [{"type": "NavMeshAgent"}]}]})");
    for (const int lockstep : {0, 3}) {
        SCOPED_TRACE("lockstep " + std::to_string(lockstep));
        GameplayFixture f;
        SceneManager manager(f.engine, dir.Path());
        manager.SetLockstepFrames(lockstep);
        const auto op = manager.LoadSceneAsync("Street");
        ASSERT_TRUE(FramesWhileLoading(f, [&] { return op->isDone(); }));
        ASSERT_TRUE(op->switched()) << op->error();
        ASSERT_NE(f.navigation.Mesh(), nullptr);
        EXPECT_TRUE(f.navigation.MeshMadeInBackground());
        EXPECT_TRUE(f.scene().FindByPath("/Walker")->GetComponent<NavMeshAgent>()->isOnNavMesh);
    }
    GameplayFixture direct;
    direct.engine.SetScene(FloorWithObstacle());
    EXPECT_NE(direct.navigation.Mesh(), nullptr);
    EXPECT_FALSE(direct.navigation.MeshMadeInBackground());
}

// A newer load replaces an older one at whatever stage it is (reading its file, or built and having
// its mesh made): only the newer scene comes in, with its own mesh.
TEST(NavigationSystem, ANewerLoadReplacesAnOlderOneAtAnyStage) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "scenes");
    test::WriteFile(dir / "build.json", R"({"scenes": ["Big", "Small"]})");
    std::string big = R"({"objects": [{"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [300, 1, 300]}}]})";
    for (int i = 0; i < 200; ++i) {
        big += R"(, {"name": "B", "position": [)" + std::to_string((i % 14) * 20 - 130) + ", 1, " +
               std::to_string((i / 14) * 20 - 130) + R"(], "components": [{"type": "BoxCollider", "fields": {"size": [4, 2, 4]}}]})";
    }
    test::WriteFile(dir / "scenes/Big.json", big + "]}");
    test::WriteFile(dir / "scenes/Small.json", R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [10, 1, 10]}}]}]})");
    for (const bool blocking : {false, true}) {
        SCOPED_TRACE(blocking ? "blocking" : "background");
        GameplayFixture f;
        SceneManager manager(f.engine, dir.Path());
        const auto first = manager.LoadSceneAsync("Big");
        // Usually the big scene is still being read here, or built and having its mesh made.
        ASSERT_TRUE(FramesWhileLoading(f, [&] { return first->progress() > 0.0f || first->isDone(); }));
        f.Frames(1);
        if (blocking) {
            ASSERT_TRUE(manager.LoadScene("Small"));
        } else {
            const auto second = manager.LoadSceneAsync("Small");
            ASSERT_TRUE(FramesWhileLoading(f, [&] { return second->isDone(); }));
            EXPECT_TRUE(second->switched()) << second->error();
        }
        EXPECT_TRUE(first->isDone());
        EXPECT_FALSE(first->switched());
        EXPECT_EQ(manager.ActiveSceneName(), "Small");
        ASSERT_NE(f.navigation.Mesh(), nullptr);
        EXPECT_EQ(f.navigation.MeshMadeInBackground(), !blocking);
        // Its own mesh: the big scene's reaches far beyond the small floor.
        EXPECT_TRUE(f.navigation.Mesh()->IsOnMesh({0, 0, 0}));
        EXPECT_FALSE(f.navigation.Mesh()->IsOnMesh({100, 0, 100}));
    }
}

}  // namespace
}  // namespace ms
