/*
 * Checks the static Physics queries and the shapes that colliders give to the physics world. The
 * first cases place unit boxes along +X and ask which colliders an overlap, a ray or a swept
 * sphere finds, with layer masks, triggers and bodies left in or out. The table of shapes then
 * drops one ray on one collider per row and reads the shape's height from the hit distance. Cases
 * that change a collider's fields run a step before they query again, since that is when the
 * change reaches the world.
 */
#include "CaseName.h"
#include "PhysicsCompFixture.h"

#include <functional>

namespace ms::test {
namespace {

using ::testing::ElementsAre;

class Queries : public PhysicsFixture {
protected:
    // A static box whose face nearest the origin is `near` units along +X.
    BoxCollider* BoxAt(const std::string& name, float near, int layer = 0) {
        // A default box is 1 wide, so its centre lies half a unit beyond the near face.
        GameObject* o = Make(name, {near + 0.5f, 0, 0});
        o->SetLayer(layer);
        return Add<BoxCollider>(o);
    }
};

TEST_F(Queries, OverlapSphereFindsWhatTouchesItsEdgeInJoinOrder) {
    BoxCollider* far = BoxAt("Far", 20.5f);
    BoxCollider* edge = BoxAt("Edge", 20.0f);
    BoxCollider* inside = BoxAt("Inside", 3.0f);
    BoxCollider* otherLayer = BoxAt("OtherLayer", 5.0f, 3);
    inside->isTrigger = true;
    Steps(1);

    // A face exactly 20 away counts as touching, while the one at 20.5 does not. The order is that
    // of creation and not of distance: the edge box comes before the one at 3.
    EXPECT_THAT(Physics::OverlapSphere({0, 0, 0}, 20.0f), ElementsAre(edge, inside, otherLayer));
    EXPECT_THAT(Physics::OverlapSphere({0, 0, 0}, 20.6f), ElementsAre(far, edge, inside, otherLayer));
    EXPECT_THAT(Physics::OverlapSphere({0, 0, 0}, 20.0f, ~(1u << 3)), ElementsAre(edge, inside));
    EXPECT_THAT(Physics::OverlapSphere({0, 0, 0}, 20.0f, kAllLayers, false), ElementsAre(edge, otherLayer));
    // No step follows, so the queries below also show that a disabled collider drops out at once.
    // It is on layer 0 and would otherwise appear in the last result.
    edge->SetEnabled(false);
    EXPECT_THAT(Physics::OverlapSphere({0, 0, 0}, 20.0f, 1u << 3), ElementsAre(otherLayer));
    EXPECT_THAT(Physics::OverlapSphere({0, 0, 0}, 20.0f, 1u), ElementsAre(inside));
}

// Level geometry is checked cheaply before each step; a new layer must still reach the world.
TEST_F(Queries, LayerChangedAfterJoiningCountsFromTheNextStep) {
    BoxCollider* box = BoxAt("Box", 4.0f);
    Steps(2);
    box->gameObject().SetLayer(5);
    Steps(1);
    EXPECT_THAT(Physics::OverlapSphere({0, 0, 0}, 5.0f, 1u << 5), ElementsAre(box));
    EXPECT_THAT(Physics::OverlapSphere({0, 0, 0}, 5.0f, 1u), ElementsAre());
}

TEST_F(Queries, RaycastNamesTheNearestCollider) {
    BoxCollider* near = BoxAt("Near", 4.0f);
    BoxAt("Behind", 8.0f);
    ColliderHit hit;
    // The direction has length 2 on purpose: the distance must still come back as 4 units, not as
    // 2 lengths of the direction.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {2, 0, 0}, 100, &hit));
    EXPECT_EQ(hit.collider, near);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.transform(), &near->transform());
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);

    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 3.9f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 100, nullptr, ~1u));  // both on layer 0
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {-1, 0, 0}, 100, &hit));
}

TEST_F(Queries, SphereCastNamesWhatTheSphereMeetsAndCanSkipBodies) {
    BoxCollider* wall = BoxAt("Wall", 8.0f);
    BoxCollider* crate = BoxAt("Crate", 4.0f);
    auto* body = Add<Rigidbody>(&crate->gameObject());
    body->isKinematic = true;
    Steps(1);

    ColliderHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, 100, &hit));
    EXPECT_EQ(hit.collider, crate);
    EXPECT_EQ(hit.rigidbody, body);
    // The distance is how far the sphere's centre travels: 4 to the face less the radius of 0.5.
    EXPECT_NEAR(hit.distance, 3.5f, 0.02f);
    // The final false leaves out colliders that belong to a rigidbody, so the cast passes through
    // the crate and reaches the wall.
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, 100, &hit, kAllLayers, true, false));
    EXPECT_EQ(hit.collider, wall);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NEAR(hit.distance, 7.5f, 0.02f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    // Passing 0.6 m beside the crate: a ray misses it, a sphere of 0.7 does not.
    EXPECT_TRUE(Physics::SphereCast({0, 1.1f, 0}, 0.7f, {1, 0, 0}, 6.0f));
    EXPECT_FALSE(Physics::SphereCast({0, 1.1f, 0}, 0.5f, {1, 0, 0}, 6.0f));
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, 100, nullptr, ~1u));
}

TEST_F(Queries, OutOfRangeLayerIsNamedAndTreatedAsLayerZero) {
    const std::size_t from = Log::LineCount();
    BoxCollider* box = BoxAt("Odd", 2.0f, 40);
    Steps(3);
    // Logged once although three steps ran with the bad layer still set.
    EXPECT_EQ(Log::CountSince(from, "BoxCollider on 'Odd': layer 40 is outside 0..31; using layer 0"), 1u);
    EXPECT_THAT(Physics::OverlapSphere({0, 0, 0}, 3.0f, 1u), ElementsAre(box));
}

// A ray straight down from y = 10 at (x, z) against one collider at the origin.
struct ShapeCase {
    const char* name;
    // Receives the child object, so a row can change the collider, its own transform or its
    // parent's.
    std::function<void(GameObject&)> build;
    float x;
    float z;
    float distance;  // negative: a miss
};

class Shapes : public PhysicsFixture, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(Shapes, FollowFieldsAndLossyScale) {
    GameObject* parent = Make("Parent", {0, 0, 0});
    GameObject* o = Make("Shape", {0, 0, 0}, parent);
    GetParam().build(*o);
    Steps(1);
    ColliderHit hit;
    const bool found = Physics::Raycast({GetParam().x, 10, GetParam().z}, {0, -1, 0}, 100, &hit);
    if (GetParam().distance < 0) {
        EXPECT_FALSE(found);
    } else {
        ASSERT_TRUE(found);
        EXPECT_NEAR(hit.distance, GetParam().distance, 0.01f);
    }
}

// Needs an object with a parent, which the shape test gives to every row.
void ScaleParent(GameObject& o, const Vec3& s) { o.transform().parent()->SetLocalScale(s); }

// The ray starts at y = 10, so each distance is 10 less the height of the surface under it. The
// first box is doubled by its parent: its half width becomes 1, which takes in x = 0.9, and its
// top is at 1, giving 9. The sphere's radius becomes 0.5 * 3 = 1.5, giving 8.5.
INSTANTIATE_TEST_SUITE_P(
    Colliders, Shapes,
    ::testing::Values(
        ShapeCase{"BoxScaledByParent", [](GameObject& o) { ScaleParent(o, {2, 2, 2}); o.AddComponent<BoxCollider>(); },
                  0.9f, 0, 9.0f},
        ShapeCase{"BoxCenterScales",
                  [](GameObject& o) {
                      // Doubling y moves the centre from 1 to 2 and the half height from 0.5 to 1,
                      // so the top is at 3 and the distance 7.
                      ScaleParent(o, {1, 2, 1});
                      o.AddComponent<BoxCollider>()->center = {0, 1, 0};
                  },
                  0, 0, 7.0f},
        ShapeCase{"SphereTakesLargestAxis",
                  [](GameObject& o) { o.transform().SetLocalScale({1, 3, 1}); o.AddComponent<SphereCollider>(); },
                  0, 0, 8.5f},
        ShapeCase{"CapsuleAlongX", [](GameObject& o) { o.AddComponent<CapsuleCollider>()->direction = 0; }, 0.9f, 0,
                  9.7f},
        ShapeCase{"CapsuleAlongY", [](GameObject& o) { o.AddComponent<CapsuleCollider>(); }, 0.9f, 0, -1.0f},
        ShapeCase{"CapsuleAlongZ", [](GameObject& o) { o.AddComponent<CapsuleCollider>()->direction = 2; }, 0, 0.9f,
                  9.7f},
        ShapeCase{"CapsuleOnARotatedObject",
                  [](GameObject& o) {
                      // Turning the upright capsule about Z lays it along X. Its end cap is
                      // centred at x = 0.5, so at 0.9 the surface is sqrt(0.25 - 0.16) = 0.3 high,
                      // giving 9.7.
                      o.transform().SetLocalEulerAngles({0, 0, 90});
                      o.AddComponent<CapsuleCollider>();
                  },
                  0.9f, 0, 9.7f},
        ShapeCase{"MeshBox", [](GameObject& o) { o.AddComponent<MeshCollider>(); }, 0.4f, 0, 9.5f},
        ShapeCase{"MeshPlaneEdge", [](GameObject& o) { o.AddComponent<MeshCollider>()->mesh = "Plane"; }, 4.9f, 0,
                  10.0f},
        ShapeCase{"MeshPlaneScaled",
                  [](GameObject& o) {
                      // The plane reaches 5 units from its centre, or 10 at this scale, so x = 9.9
                      // still hits.
                      o.transform().SetLocalScale({2, 1, 2});
                      o.AddComponent<MeshCollider>()->mesh = "plane";
                  },
                  9.9f, 0, 10.0f},
        ShapeCase{"MeshPlaneOutside", [](GameObject& o) { o.AddComponent<MeshCollider>()->mesh = "plane"; }, 5.1f, 0,
                  -1.0f},
        ShapeCase{"UnknownMesh", [](GameObject& o) { o.AddComponent<MeshCollider>()->mesh = "teapot"; }, 0, 0, -1.0f},
        ShapeCase{"ZeroSizeBox", [](GameObject& o) { o.AddComponent<BoxCollider>()->size = {0, 1, 1}; }, 0, 0,
                  -1.0f}),
    test::CaseName());

TEST_F(Queries, ShapeFixedAfterABadValueStartsColliding) {
    const std::size_t from = Log::LineCount();
    GameObject* o = Make("Crate", {0, 0, 0});
    auto* box = Add<BoxCollider>(o);
    box->size = {-1, 1, 1};
    Steps(1);
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}));
    EXPECT_EQ(Log::CountSince(from, "BoxCollider on 'Crate': its shape is not valid (see above); it does not collide "
                                    "until its fields change"),
              1u);
    // Changing the field is enough: the collider is neither added again nor enabled again, and the
    // next step lets it collide.
    box->size = {1, 1, 1};
    Steps(1);
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}));
}

}  // namespace
}  // namespace ms::test
