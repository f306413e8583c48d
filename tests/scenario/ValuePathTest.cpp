/*
 * Checks the text paths that read and write live values in a scene. A path starts at a component
 * type, an object path with a leading slash, Scene or Time, and goes on through bound fields,
 * references, list items and engine values. The fixture builds a small scene whose objects refer
 * to one another, so one value can be reached by several routes. Its helpers Read and Broken wrap
 * ValuePath::Read for paths that must work and paths that must fail, and the tests compare the
 * value or search the error for the segment at fault.
 */
#include <gtest/gtest.h>

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Template.h"
#include "platform/scenario/ValuePath.h"

namespace ms {
namespace {

// A plain record, not a component: a path reaches it only through a field that holds it, as in
// Keeper.route.points[0].
struct Waypoint {
    static constexpr const char* kRecordName = "Waypoint";
    static void Bind(RecordBuilder<Waypoint>& r) { r.Field("speed", &Waypoint::speed).Field("points", &Waypoint::points); }
    float speed = 2;
    std::vector<Ref<Transform>> points;
};

// A background operation whose progress the test sets.
struct FakeLoad : AsyncOperation {
    bool isDone() const override { return done; }
    float progress() const override { return fraction; }
    bool done = false;
    float fraction = 0;
};

// A second component type, found through a transform on a path.
class Marker : public Component {
    MS_COMPONENT(Marker, Component)
public:
    static void Bind(TypeBuilder<Marker>& t) { t.Field("index", &Marker::index); }
    int index = 0;
};

// Has one member for each sort of value the paths here go through: a number, a vector, references
// to an object and to a component, a record, a list, a flag and an operation.
class Keeper : public Component {
    MS_COMPONENT(Keeper, Component)
public:
    // Paths use the strings given here, so renaming one breaks the paths that mention it, even
    // when the C++ member keeps its name.
    static void Bind(TypeBuilder<Keeper>& t) {
        t.Field("health", &Keeper::health)
         .Field("offset", &Keeper::offset)
         .Field("warning", &Keeper::warning)
         .Field("buddy", &Keeper::buddy)
         .Field("route", &Keeper::route)
         .Field("scores", &Keeper::scores)
         .State("gameOver", &Keeper::gameOver)
         .State("load", &Keeper::load);
    }
    // Answers for names that are not bound. The whole dotted name "triggers.Stomp" arrives as one
    // string, so Keeper.triggers.Stomp works without a field called triggers. Returning false
    // leaves the name unknown.
    bool GetDynamic(std::string_view name, Arg& out) const override {
        if (name == "triggers.Stomp") { out = 3; return true; }
        return false;
    }
    float health = 100;
    // Three different values, so that reading the wrong axis shows.
    Vec3 offset{1, 2, 3};
    Ref<GameObject> warning;
    // The fixture leaves this empty, which the tests for null and for a path through an empty
    // reference rely on.
    Ref<Keeper> buddy;
    Waypoint route;
    std::vector<int> scores{5, 6};
    bool gameOver = false;
    std::shared_ptr<FakeLoad> load;
};

struct ValuePathTest : ::testing::Test {
    void SetUp() override {
        // SetUp runs before each test, so registering the same type again in one process has to
        // work.
        RegisterComponent<Keeper>();
        RegisterComponent<Marker>();
        Scene& s = engine.NewScene("GamePlay");
        hud = s.CreateObject("HUD");
        warning = s.CreateObject("Warning", &hud->transform());
        keeper = s.CreateObject("GameManager")->AddComponent<Keeper>();
        keeper->warning = warning;
        // Holds the transform of the same object that warning refers to, so both routes must lead
        // to the same values.
        keeper->route.points = {&warning->transform()};
        warning->transform().SetPosition({4, 5, 6});
        warning->AddComponent<Marker>()->index = 7;
    }
    // Uses EXPECT because gtest's ASSERT macros only work in functions that return void. After a
    // failed read the caller still gets a PathValue, so its own comparison may fail as well.
    PathValue Read(const std::string& path) {
        PathValue v;
        std::string error;
        EXPECT_TRUE(ValuePath::Read(*engine.ActiveScene(), path, v, error)) << error;
        return v;
    }
    // Returns the message, so the caller can check which segment it names.
    std::string Broken(const std::string& path) {
        PathValue v;
        std::string error;
        EXPECT_FALSE(ValuePath::Read(*engine.ActiveScene(), path, v, error)) << path;
        return error;
    }
    Engine engine{1};
    // These pointers do not own their objects, which live in the engine's scene.
    GameObject* hud = nullptr;
    GameObject* warning = nullptr;
    Keeper* keeper = nullptr;
};

TEST_F(ValuePathTest, ReadsFieldsReferencesAndEngineValues) {
    const double tol = 1e-4;
    EXPECT_TRUE(Read("Keeper.health").Equals(PathValue::Number(100), tol));
    EXPECT_TRUE(Read("Keeper.offset.y").Equals(PathValue::Number(2), tol));
    EXPECT_TRUE(Read("Keeper.warning.active").Equals(PathValue::Bool(true), tol));
    EXPECT_TRUE(Read("Keeper.warning.parent.name").Equals(PathValue::String("HUD"), tol));
    // Goes through a record, a list, a transform and a vector in one path: route, points[0],
    // position, z, which is the 6 set in SetUp.
    EXPECT_TRUE(Read("Keeper.route.points[0].position.z").Equals(PathValue::Number(6), tol));
    EXPECT_TRUE(Read("Keeper.scores.length").Equals(PathValue::Number(2), tol));
    EXPECT_TRUE(Read("Keeper.scores[1]").Equals(PathValue::Number(6), tol));
    EXPECT_TRUE(Read("Keeper.gameOver").Equals(PathValue::Bool(false), tol));
    EXPECT_TRUE(Read("Keeper.buddy").IsNull());
    EXPECT_TRUE(Read("Keeper.triggers.Stomp").Equals(PathValue::Number(3), tol));
    EXPECT_TRUE(Read("/HUD.child[0].Transform.position").Equals(PathValue::Vector({4, 5, 6}), tol));
    // Two references are equal when they lead to the same object, whichever route was taken.
    EXPECT_TRUE(Read("/HUD/Warning").Equals(Read("Keeper.warning"), tol));
    EXPECT_TRUE(Read("Scene.name").Equals(PathValue::String("GamePlay"), tol));
    EXPECT_TRUE(Read("Time.timeScale").Equals(PathValue::Number(1), tol));
}

// A transform stands for its object: a component type name after it leads to that component.
TEST_F(ValuePathTest, AComponentNameAfterATransformLeadsToThatComponentOfItsObject) {
    EXPECT_TRUE(Read("Keeper.route.points[0].Marker.index").Equals(PathValue::Number(7), 0));
    EXPECT_TRUE(Read("Keeper.route.points[0].Marker").Equals(Read("/HUD/Warning.Marker"), 0));
    // The scene does have a Keeper, on GameManager, but the search stays on the transform's own
    // object, Warning, which has only a Marker.
    const std::string error = Broken("Keeper.route.points[0].Keeper.health");
    EXPECT_NE(error.find("segment 'Keeper': 'Warning' has no Keeper"), std::string::npos) << error;
}

// The code starts and drops background operations; a path reads them as they are now.
TEST_F(ValuePathTest, ABackgroundOperationReadsAsNullOrItsProgressAndIsDone) {
    EXPECT_TRUE(Read("Keeper.load").IsNull());
    // A missing operation may be read as null, but going a step further into it is an error.
    EXPECT_NE(Broken("Keeper.load.progress").find("segment 'progress': no operation is running"), std::string::npos);
    keeper->load = std::make_shared<FakeLoad>();
    keeper->load->fraction = 0.25f;
    EXPECT_TRUE(Read("Keeper.load").Equals(PathValue::String("running"), 0));
    EXPECT_TRUE(Read("Keeper.load.progress").Equals(PathValue::Number(0.25), 1e-6));
    EXPECT_TRUE(Read("Keeper.load.isDone").Equals(PathValue::Bool(false), 0));
    // The fraction stays at 0.25, so "done" must come from isDone and not from the progress.
    keeper->load->done = true;
    EXPECT_TRUE(Read("Keeper.load").Equals(PathValue::String("done"), 0));
    EXPECT_TRUE(Read("Keeper.load.isDone").Equals(PathValue::Bool(true), 0));
    EXPECT_NE(Broken("Keeper.load.speed").find("an operation has progress and isDone"), std::string::npos);
    std::string error;
    // An operation cannot be written, not even with null, and the one in place is kept.
    EXPECT_FALSE(ValuePath::Write(*engine.ActiveScene(), "Keeper.load", PathValue::Null(), error));
    EXPECT_NE(keeper->load, nullptr);
}

TEST_F(ValuePathTest, WritesThroughTheSamePaths) {
    std::string error;
    // Write takes a const scene and still changes the objects in it, so const here does not mean
    // that they stay as they are.
    const Scene& s = *engine.ActiveScene();
    ASSERT_TRUE(ValuePath::Write(s, "Keeper.health", PathValue::Number(12.5), error)) << error;
    EXPECT_EQ(keeper->health, 12.5f);
    ASSERT_TRUE(ValuePath::Write(s, "Keeper.warning.active", PathValue::Bool(false), error)) << error;
    EXPECT_FALSE(warning->activeSelf());
    // Writing one axis must leave the others alone: x becomes -1 while z is still 6.
    ASSERT_TRUE(ValuePath::Write(s, "/HUD/Warning.position.x", PathValue::Number(-1), error)) << error;
    EXPECT_NEAR(warning->transform().position().x, -1.0f, 1e-5f);
    EXPECT_NEAR(warning->transform().position().z, 6.0f, 1e-5f);
    ASSERT_TRUE(ValuePath::Write(s, "Keeper.buddy", PathValue::Reference(keeper), error)) << error;
    EXPECT_EQ(keeper->buddy.Get(), keeper);
    ASSERT_TRUE(ValuePath::Write(s, "Time.timeScale", PathValue::Number(0), error)) << error;
    EXPECT_EQ(Time::timeScale(), 0.0f);

    // The value must match the type of the target. A string does not fit a number, a Keeper does
    // not fit a reference to a GameObject, and length can be read but not written.
    EXPECT_FALSE(ValuePath::Write(s, "Keeper.health", PathValue::String("lots"), error));
    EXPECT_NE(error.find("expected a number"), std::string::npos) << error;
    EXPECT_FALSE(ValuePath::Write(s, "Keeper.warning", PathValue::Reference(keeper), error));
    EXPECT_FALSE(ValuePath::Write(s, "Keeper.scores.length", PathValue::Number(1), error));
}

TEST_F(ValuePathTest, BrokenPathsNameTheSegment) {
    struct Case {
        const char* path;
        const char* segment;
    };
    // An object path is one segment, slashes included, and an index belongs to the segment before
    // it. Both indexes here are past the end: scores has two items and HUD has one child.
    const Case cases[] = {
        {"Nothing.health", "'Nothing'"},
        {"Keeper.hp", "'hp'"},
        {"Keeper.buddy.health", "'health'"},   // empty reference
        {"Keeper.scores[7]", "'scores[7]'"},
        {"/HUD/Nope.active", "'/HUD/Nope'"},
        {"/HUD.child[3]", "'child[3]'"},
        {"Keeper.offset.w", "'w'"},
        {"Time.speed", "'speed'"},
    };
    for (const Case& c : cases) {
        const std::string error = Broken(c.path);
        // The quotes are part of the search, so 'hp' matches that whole segment and not a piece of
        // a longer one.
        EXPECT_NE(error.find(std::string("segment ") + c.segment), std::string::npos) << c.path << ": " << error;
    }
}

}  // namespace
}  // namespace ms
