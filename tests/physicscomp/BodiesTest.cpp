/*
 * Tests rigid bodies and colliders as game code uses them: components are added to objects, their
 * fields or Transforms are edited, and steps are run. Edits travel from the components into the
 * physics world at a step, and simulated poses travel back to the Transforms. Outcomes are read
 * from Transforms, body velocity, raycasts, contact logs and log lines. Parameterized suites run
 * one scenario over several settings or ways of making the same change.
 */
#include "CaseName.h"
#include "PhysicsCompFixture.h"

namespace ms::test {
namespace {

class Bodies : public PhysicsFixture {};

// The mode is passed on as text, and the mixed-case ContinuousDynamic entry must stop the bullet
// just as continuous does.
struct BulletCase {
    const char* name;
    const char* collisionDetection;
    bool stopsAtWall;
};

class Bullets : public PhysicsFixture, public ::testing::WithParamInterface<BulletCase> {};

// In discrete mode the bullet goes from -4 through -2.4 and -0.8 to 0.8. With a radius of 0.1 it
// overlaps the wall at none of these positions, so it passes without a contact.
TEST_P(Bullets, SmallFastSphereAgainstAThinWall) {
    GameObject* wall = Make("Wall", {0, 0, 0});
    Add<BoxCollider>(wall)->size = {0.5f, 10, 10};  // faces at x = -0.25 and 0.25
    Add<ContactLog>(wall);
    GameObject* bullet = Make("Bullet", {-4, 0, 0});
    auto* body = Add<Rigidbody>(bullet);
    Add<SphereCollider>(bullet)->radius = 0.1f;
    // Field edits, picked up at the next step.
    body->useGravity = false;
    body->collisionDetection = GetParam().collisionDetection;
    body->velocity = {80, 0, 0};  // 1.6 units per step: three wall thicknesses
    Steps(20);

    if (GetParam().stopsAtWall) {
        EXPECT_LT(bullet->transform().position().x, -0.25f);
        // Exactly one enter is expected over the 20 steps, even if the bullet stays against the
        // wall.
        EXPECT_EQ(LogOf(wall).Count("CollisionEnter"), 1);
    } else {
        EXPECT_GT(bullet->transform().position().x, 0.25f);
        EXPECT_EQ(LogOf(wall).Count("CollisionEnter"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Detection, Bullets,
                         ::testing::Values(BulletCase{"Continuous", "continuous", true},
                                           BulletCase{"ContinuousDynamic", "ContinuousDynamic", true},
                                           BulletCase{"Discrete", "discrete", false}),
                         test::CaseName());

struct SwitchCase {
    const char* name;
    bool useSetter;
};

class KinematicSwitch : public PhysicsFixture, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(KinematicSwitch, TakesEffectAtRunTime) {
    GameObject* box = Make("Box", {0, 5, 0});
    auto* body = Add<Rigidbody>(box);
    Add<BoxCollider>(box);
    // Writing the field and calling the setter must lead to the same behaviour, so the rest of the
    // test doesn't know which was used.
    const auto setKinematic = [&](bool on) {
        if (GetParam().useSetter) {
            body->SetIsKinematic(on);
        } else {
            body->isKinematic = on;
        }
    };
    setKinematic(true);
    Steps(10);
    // Exact comparison: a kinematic body must not drift at all under gravity.
    EXPECT_EQ(box->transform().position().y, 5.0f);

    setKinematic(false);
    Steps(10);
    // Kept as the reference for the switch back, which must hold the body exactly where it had
    // fallen to.
    const float fallen = box->transform().position().y;
    EXPECT_LT(fallen, 4.9f);
    EXPECT_LT(body->velocity.y, -1.0f);

    setKinematic(true);
    Steps(10);
    EXPECT_EQ(box->transform().position().y, fallen);
    // Going kinematic also clears the velocity gained in the fall, so none is left to resume with
    // later.
    EXPECT_EQ(body->velocity, Vec3{});

    // A kinematic body follows its Transform: queries see it where code put it.
    box->transform().SetPosition({10, 2, 0});
    Steps(1);
    ColliderHit hit;
    ASSERT_TRUE(Physics::Raycast({10, 10, 0}, {0, -1, 0}, 20, &hit));
    EXPECT_EQ(hit.rigidbody, body);
    // The unit box is centred at y = 2, so its top is at 2.5.
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Ways, KinematicSwitch,
                         ::testing::Values(SwitchCase{"Field", false}, SwitchCase{"Setter", true}),
                         test::CaseName());

// The unit boxes touch once the pusher reaches x = -1. It ends at -3 + 0.08 * 50 = 1, with its
// front face at 1.5, so a crate that was pushed and not passed through has its centre near 2 or
// beyond.
TEST_F(Bodies, KinematicMovePushesADynamicBody) {
    Floor();
    GameObject* pusher = Make("Pusher", {-3, 0.5f, 0});
    auto* body = Add<Rigidbody>(pusher);
    body->isKinematic = true;
    Add<BoxCollider>(pusher);
    GameObject* crate = Make("Crate", {0, 0.5f, 0});
    Add<Rigidbody>(crate);
    Add<BoxCollider>(crate);
    for (int i = 1; i <= 50; ++i) {
        // A new target is given before each step, so the pusher advances 0.08 per step and sweeps
        // into the crate instead of jumping past it.
        body->MovePosition({-3.0f + 0.08f * float(i), 0.5f, 0});
        Steps(1);
    }
    EXPECT_NEAR(pusher->transform().position().x, 1.0f, 1e-4f);  // the Transform took the reached pose
    EXPECT_GT(crate->transform().position().x, 1.5f);
}

TEST_F(Bodies, CodeThatMovesADynamicBodysTransformTeleportsIt) {
    GameObject* ball = Ball("Ball", {0, 10, 0});
    // Lets the ball pick up speed first, so the teleport is made on a body already in motion.
    Steps(10);
    ball->transform().SetPosition({5, 20, 0});
    Steps(1);
    const Vec3 p = ball->transform().position();
    EXPECT_EQ(p.x, 5.0f);
    // The step simulates from the new place, so the ball has fallen a little below 20 but stays
    // well above 19. Had the Transform been overwritten with the old simulated pose, y would be
    // under 10.
    EXPECT_LT(p.y, 20.0f);
    EXPECT_GT(p.y, 19.0f);
}

TEST_F(Bodies, CollidersJoinABodyAddedAfterThemAndStayWhenItGoes) {
    Floor();
    GameObject* crate = Make("Crate", {0, 3, 0});
    auto* shape = Add<BoxCollider>(crate);
    EXPECT_EQ(shape->attachedRigidbody(), nullptr);
    auto* body = Add<Rigidbody>(crate);
    // The link is made as soon as the body is added, before any step runs.
    EXPECT_EQ(shape->attachedRigidbody(), body);
    Steps(10);
    EXPECT_LT(crate->transform().position().y, 2.9f);

    Destroy(body);
    Steps(1);  // removal happens at the end of the frame, after that frame's step
    // Read only now, because the crate still falls during the step in which its body is removed.
    const float y = crate->transform().position().y;
    Steps(10);
    EXPECT_EQ(shape->attachedRigidbody(), nullptr);
    // With its body gone the collider is static, so the height must not change at all.
    EXPECT_EQ(crate->transform().position().y, y);
    ColliderHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20, &hit));
    EXPECT_EQ(hit.collider, shape);
    // The collider stays where the crate stopped in mid-air, its top half a unit above the centre,
    // and hides the floor from the ray.
    EXPECT_NEAR(hit.point.y, y + 0.5f, 1e-3f);
}

TEST_F(Bodies, ColliderEditsTakeEffectAtTheNextStep) {
    GameObject* floor = Floor();
    auto* floorShape = floor->GetComponent<BoxCollider>();
    // Starts 0.05 above its resting height, so it settles within the 20 steps.
    GameObject* ball = Ball("Ball", {0, 0.55f, 0});
    Steps(20);
    ASSERT_NEAR(ball->transform().position().y, 0.5f, 0.05f);

    // Growing the ball lifts it off the floor it rests on.
    ball->GetComponent<SphereCollider>()->radius = 1.0f;
    Steps(20);
    EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.05f);

    // Moving the center shifts where the floor is hit.
    floorShape->center = {0, -1, 0};
    Steps(1);
    ColliderHit hit;
    // Cast at x = 10, clear of the ball, so the floor is what it hits.
    ASSERT_TRUE(Physics::Raycast({10, 10, 0}, {0, -1, 0}, 20, &hit));
    EXPECT_NEAR(hit.point.y, -1.0f, 1e-3f);

    // A floor that became a trigger no longer holds the ball up.
    floorShape->isTrigger = true;
    // With radius 1 over a floor top at -1, a supported ball would rest with its centre at 0.
    // Ending below -0.5 shows that the floor let it through.
    Steps(40);
    EXPECT_LT(ball->transform().position().y, -0.5f);
    EXPECT_GT(LogOf(ball).Count("TriggerEnter"), 0);
}

// Static colliders skip their sync while nothing above them changed; every kind of change to the
// object or its parents must still reach the world.
struct StaticMove {
    const char* name;
    void (*apply)(GameObject& wall, GameObject& parent, GameObject& other);
    Vec3 top;  // middle of the box's top face afterwards
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct, so it has to share the struct's namespace.
void PrintTo(const StaticMove& m, std::ostream* os) { *os << m.name; }

class StaticMoves : public PhysicsFixture, public ::testing::WithParamInterface<StaticMove> {};

TEST_P(StaticMoves, ReachTheWorldAtTheNextStep) {
    GameObject* parent = Make("Parent", {0, 0, 0});
    GameObject* other = Make("Other", {-6, 0, 0});
    GameObject* wall = Make("Wall", {0, 0, 0}, parent);
    Add<BoxCollider>(wall);  // unit box, top at y = 0.5
    // Lets the unmoved wall reach the world first, so the edit has to be noticed as a change and
    // isn't just part of the initial setup.
    Steps(2);
    GetParam().apply(*wall, *parent, *other);
    Steps(1);
    const Vec3 top = GetParam().top;
    ColliderHit hit;
    ASSERT_TRUE(Physics::Raycast({top.x, 10, top.z}, {0, -1, 0}, 20, &hit));
    EXPECT_NEAR(hit.point.y, top.y, 1e-3f);
    // Catches a stale or duplicate shape. It works because every case moves the wall at least 3
    // units from the origin, clear of this ray.
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20, &hit)) << "still at the old place";
}

// In the SetParent cases false keeps the local position, so a child at local zero jumps to the new
// parent at x = -6. RootGainsAParent changes the object two levels above the wall, so a check of
// the direct parent alone would miss it.
INSTANTIATE_TEST_SUITE_P(
    Edits, StaticMoves,
    ::testing::Values(
        StaticMove{"Object", [](GameObject& w, GameObject&, GameObject&) { w.transform().SetLocalPosition({4, 0, 0}); },
                   {4, 0.5f, 0}},
        StaticMove{"Parent", [](GameObject&, GameObject& p, GameObject&) { p.transform().SetPosition({0, 1, 4}); },
                   {0, 1.5f, 4}},
        StaticMove{"ParentTurned",
                   [](GameObject& w, GameObject& p, GameObject&) {
                       // Local (3, 0, 0) under a quarter turn about Y becomes world (0, 0, -3).
                       w.transform().SetLocalPosition({3, 0, 0});
                       p.transform().SetEulerAngles({0, 90, 0});  // +X turns to -Z
                   },
                   {0, 0.5f, -3}},
        StaticMove{"ParentScaled",
                   [](GameObject& w, GameObject& p, GameObject&) {
                       // The parent's scale doubles both offset and size: the centre goes to x =
                       // 4, and the top rises from 0.5 to 1.
                       w.transform().SetLocalPosition({2, 0, 0});
                       p.transform().SetLocalScale({2, 2, 2});
                   },
                   {4, 1.0f, 0}},
        StaticMove{"Reparented",
                   [](GameObject& w, GameObject&, GameObject& o) { w.transform().SetParent(&o.transform(), false); },
                   {-6, 0.5f, 0}},
        StaticMove{"RootGainsAParent",
                   [](GameObject&, GameObject& p, GameObject& o) { p.transform().SetParent(&o.transform(), false); },
                   {-6, 0.5f, 0}}),
    test::CaseName());

TEST_F(Bodies, FrozenAxesAndForces) {
    GameObject* box = Make("Box", {0, 5, 0});
    auto* body = Add<Rigidbody>(box);
    Add<BoxCollider>(box);
    // Only Y is frozen, so gravity can't move the box while the pushes along X and Z still can.
    body->freezePositionY = true;
    Steps(1);
    body->AddForce({0, 0, 10}, ForceMode::VelocityChange);
    // The box isn't rotated, so its own X axis matches the world's and the push shows up in
    // velocity x.
    body->AddRelativeForce({10, 0, 0}, ForceMode::VelocityChange);
    Steps(10);
    const Vec3 p = box->transform().position();
    EXPECT_EQ(p.y, 5.0f);
    EXPECT_NEAR(body->GetVelocity().z, 10.0f, 1e-3f);
    EXPECT_NEAR(body->GetVelocity().x, 10.0f, 1e-3f);
    // 10 units per second over ten 0.02 s steps is about 2 units, so 1.5 leaves some slack.
    EXPECT_GT(p.z, 1.5f);
}

TEST_F(Bodies, BadValuesAreNamedAndDoNotStopTheBody) {
    // Counting starts here, so lines logged by earlier tests don't add to the totals.
    const std::size_t from = Log::LineCount();
    GameObject* box = Make("Box", {0, 5, 0});
    auto* body = Add<Rigidbody>(box);
    Add<BoxCollider>(box);
    body->mass = -2.0f;
    body->collisionDetection = "sideways";
    Steps(10);
    EXPECT_LT(box->transform().position().y, 4.9f);
    // One line for ten steps: the bad value is reported once, not at every step. The match covers
    // the whole wording, including the six decimals of the number.
    EXPECT_EQ(Log::CountSince(from, "Rigidbody on 'Box': mass must be positive (got -2.000000); using 1"), 1u);
    EXPECT_EQ(Log::CountSince(from, "Rigidbody on 'Box': collisionDetection 'sideways' is neither discrete nor "
                                    "continuous; using discrete"),
              1u);
}

// Has no expectations: it passes by running to the end, including the teardown of the engine and
// its scene after the system is gone.
TEST_F(Bodies, TheSystemGoingFirstLeavesTheSceneSafe) {
    // Held by pointer so that it can be destroyed while the engine, which was given only the raw
    // address, lives on.
    auto system = std::make_unique<PhysicsSystem>();
    Engine local;
    local.AddSystem(system.get());
    Scene& s = local.NewScene("own");
    GameObject* o = s.CreateObject("Ball");
    o->AddComponent<Rigidbody>();
    o->AddComponent<SphereCollider>();
    o->AddComponent<CharacterController>();
    // Runs one frame with the system present, so the components have met a live world before it
    // disappears.
    local.Frame(GameClock::kFixedStep);
    system.reset();
    local.Frame(GameClock::kFixedStep);  // no system, no world: the components are inert
    // Switching the object off and on runs the components through deactivation and activation with
    // no world to leave or join.
    o->SetActive(false);
    o->SetActive(true);
}

}  // namespace
}  // namespace ms::test
