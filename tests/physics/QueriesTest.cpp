/*
 * Checks what rays, sphere overlaps and shape casts report from a PhysicsWorld, mostly without
 * stepping it, so answers must be right as soon as colliders are added, moved or switched off.
 * Scenes are laid out so that the expected distance follows from simple face arithmetic: centre
 * minus half the size or the radius. Results are matched by collider id and, where it matters, by
 * owner and body as well.
 */
#include <gtest/gtest.h>

#include "PhysicsTestUtil.h"

namespace ms {
namespace {

using test::AddBall;
using test::AddStaticBox;
using test::Tag;

// Sets no body, so the pose places the sphere directly in the world.
ColliderId AddSphere(PhysicsWorld& w, const Vec3& at, float radius, std::uint32_t layers = 1) {
    ColliderDesc d;
    d.shape = SphereShape{Vec3{}, radius};
    d.pose.position = at;
    d.layers = layers;
    return w.AddCollider(d);
}

TEST(PhysicsQueries, OverlapSphereFindsWhatTouchesItsEdgeAndNothingBeyond) {
    PhysicsWorld w;
    const Vec3 diagonal = Vec3{1, 1, 1}.Normalized();
    // Nearest surfaces at exactly 20 (touching) and at 20.5, in several directions and shapes.
    const ColliderId sphereIn = AddSphere(w, {20.25f, 0, 0}, 0.25f);
    // The near side is at 20.75 - 0.25 = 20.5 from the origin, half a unit out of reach.
    const ColliderId sphereOut = AddSphere(w, {-20.75f, 0, 0}, 0.25f);
    const ColliderId boxIn = AddStaticBox(w, {0, 0, 20.25f}, {0.5f, 0.5f, 0.5f});
    const ColliderId boxOut = AddStaticBox(w, {0, 20.75f, 0}, {0.5f, 0.5f, 0.5f});
    // The diagonal pair tells a true sphere test from a bounding box test. The outer sphere's
    // centre is at about 11.9 on each axis, well inside a 20-unit cube, yet its surface is 20.5
    // away.
    const ColliderId diagonalIn = AddSphere(w, diagonal * 20.1f, 0.1f);
    const ColliderId diagonalOut = AddSphere(w, -diagonal * 20.6f, 0.1f);
    const ColliderId inside = AddSphere(w, {3, 0, 0}, 0.5f);

    const auto found = w.OverlapSphere({0, 0, 0}, 20.0f);
    std::vector<ColliderId> ids;
    for (const auto& r : found) ids.push_back(r.collider);
    // Vector equality also checks order, so results are expected in the order the colliders were
    // added.
    EXPECT_EQ(ids, (std::vector<ColliderId>{sphereIn, boxIn, diagonalIn, inside}));
    (void)sphereOut, (void)boxOut, (void)diagonalOut;
}

TEST(PhysicsQueries, OverlapSphereHonoursLayersTriggersAndDisabled) {
    PhysicsWorld w;
    const ColliderId layer1 = AddSphere(w, {1, 0, 0}, 0.5f, 1u << 0);
    const ColliderId layer2 = AddSphere(w, {-1, 0, 0}, 0.5f, 1u << 1);
    const ColliderId trigger = AddStaticBox(w, {0, 1, 0}, {1, 1, 1}, nullptr, true);
    // Well within the query radius, so being disabled is the only reason for it to be absent
    // below.
    const ColliderId off = AddSphere(w, {0, -1, 0}, 0.5f);
    w.SetColliderEnabled(off, false);

    const auto ids = [](const std::vector<ColliderRef>& refs) {
        std::vector<ColliderId> out;
        for (const auto& r : refs) out.push_back(r.collider);
        return out;
    };
    // With the mask and trigger flag left out, both layers and the trigger are reported.
    EXPECT_EQ(ids(w.OverlapSphere({}, 2.0f)), (std::vector<ColliderId>{layer1, layer2, trigger}));
    EXPECT_EQ(ids(w.OverlapSphere({}, 2.0f, 1u << 1)), (std::vector<ColliderId>{layer2}));
    EXPECT_EQ(ids(w.OverlapSphere({}, 2.0f, kAllLayers, false)), (std::vector<ColliderId>{layer1, layer2}));
}

TEST(PhysicsQueries, RaycastReturnsTheNearestAcceptedHit) {
    PhysicsWorld w;
    // Front faces lie at z = 1.5 for the zone, 4.5 for the near wall and 8.5 for the far wall, so
    // leaving one out exposes the next.
    const ColliderId zone = AddStaticBox(w, {0, 0, 2}, {2, 2, 1}, Tag(1), true);
    const ColliderId nearWall = AddStaticBox(w, {0, 0, 5}, {2, 2, 1}, Tag(2));
    ColliderDesc far;
    far.shape = BoxShape{Vec3{}, {2, 2, 1}};
    far.pose.position = {0, 0, 9};
    far.layers = 1u << 3;
    const ColliderId farWall = w.AddCollider(far);
    // Layers are changed after the collider was added, and the far wall query below relies on the
    // new mask being in force.
    w.SetColliderLayers(nearWall, 1u << 2);

    // Off centre but inside the 2 x 2 faces, so the ray meets flat faces and no edge.
    const Vec3 origin{0.5f, 0.25f, 0};
    auto hit = w.Raycast(origin, {0, 0, 1}, 100, kAllLayers, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.collider, nearWall);
    EXPECT_EQ(hit->collider.owner, Tag(2));
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);

    hit = w.Raycast(origin, {0, 0, 1}, 100);  // triggers count by default
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.collider, zone);

    // Only the far wall carries this layer bit. Its distance is still 8.5 world units, not 4.25
    // multiples of the length-2 direction.
    hit = w.Raycast(origin, {0, 0, 2}, 100, 1u << 3);  // direction need not be unit length
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.collider, farWall);
    EXPECT_NEAR(hit->distance, 8.5f, 1e-3f);

    // The trigger at 1.5 is filtered out and the near wall at 4.5 is past the limit of 4.
    EXPECT_FALSE(w.Raycast(origin, {0, 0, 1}, 4.0f, kAllLayers, false)) << "beyond maxDistance";
    EXPECT_FALSE(w.Raycast(origin, {0, 0, -1}, 100));
    // A zero direction is answered with no hit.
    EXPECT_FALSE(w.Raycast(origin, {0, 0, 0}, 100));
    w.SetColliderEnabled(nearWall, false);
    hit = w.Raycast(origin, {0, 0, 1}, 100, kAllLayers, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.collider, farWall);
}

TEST(PhysicsQueries, QueriesNameTheChildColliderOfACompound) {
    PhysicsWorld w;
    BodyDesc d;
    d.useGravity = false;
    const BodyId body = w.AddBody(d);
    std::vector<ColliderId> children;
    for (int i = 0; i < 3; ++i) {
        ColliderDesc c;
        c.shape = BoxShape{Vec3{}, {1, 1, 1}};
        c.body = body;
        c.owner = Tag(i);
        // Boxes at x = 0, 3 and 6 leave gaps of 2 units, so a vertical ray or a small sphere at
        // one centre can reach only that child.
        c.pose.position = {3.0f * float(i), 0, 0};
        children.push_back(w.AddCollider(c));
    }
    for (int i = 0; i < 3; ++i) {
        const auto hit = w.Raycast({3.0f * float(i), 5, 0}, {0, -1, 0}, 10);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider.collider, children[std::size_t(i)]);
        EXPECT_EQ(hit->collider.owner, Tag(i));
        EXPECT_EQ(hit->collider.body, body);
        const auto found = w.OverlapSphere({3.0f * float(i), 0, 0}, 0.1f);
        // One entry for the child touched, not one for each part of the body.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].collider, children[std::size_t(i)]);
    }
    // Disabling the middle child removes it from its body's shape, not the others.
    w.SetColliderEnabled(children[1], false);
    EXPECT_FALSE(w.Raycast({3, 5, 0}, {0, -1, 0}, 10));
    const auto last = w.Raycast({6, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->collider.collider, children[2]);
}

TEST(PhysicsQueries, QueriesSeeMeshesAndBodiesWhereTheyAreNow) {
    PhysicsWorld w;
    ColliderDesc mesh;
    // A 10 x 10 square made of two triangles that share the edge from corner 0 to corner 2. The
    // rays at x = z = 1 land on that shared edge, so a gap there would show as a miss.
    mesh.shape = MeshShape{{{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 1, 2, 0, 2, 3}};
    const ColliderId ground = w.AddCollider(mesh);
    auto hit = w.Raycast({1, 3, 1}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.collider, ground);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
    hit = w.Raycast({1, -3, 1}, {0, 1, 0}, 10);  // from below, the normal still faces the caster
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->normal.y, -1.0f, 1e-4f);

    // Placed beyond the mesh, which ends at x = 5, so a ray that misses the ball hits nothing at
    // all.
    const auto ball = AddBall(w, {20, 1, 0}, 0.5f, nullptr, true);
    w.SetBodyPose(ball.body, {{30, 1, 0}, Quat::Identity()});
    // No step has run since the pose was set, yet the old place must already be empty.
    EXPECT_FALSE(w.Raycast({20, 5, 0}, {0, -1, 0}, 10));
    hit = w.Raycast({30, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.collider, ball.collider);

    // Moved twice between steps: every kind of query sees only the latest place.
    w.MoveKinematicBody(ball.body, {{35, 1, 0}, Quat::Identity()});
    w.MoveKinematicBody(ball.body, {{40, 1, 0}, Quat::Identity()});
    EXPECT_TRUE(w.OverlapSphere({30, 1, 0}, 1.0f).empty());
    EXPECT_TRUE(w.OverlapSphere({35, 1, 0}, 1.0f).empty());
    EXPECT_EQ(w.OverlapSphere({40, 1, 0}, 1.0f).size(), 1u);
    EXPECT_TRUE(w.CapsuleCast({40, 5, 0}, 0.3f, 1.0f, {0, -1, 0}, 10.0f, QueryFilter{}));
    // The step carries out the pending move, and the ball must still be found at 40 afterwards
    // with nothing left at 35.
    w.Step(0.02f);
    EXPECT_FALSE(w.Raycast({35, 5, 0}, {0, -1, 0}, 10));
    hit = w.Raycast({40, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.collider, ball.collider);
}

TEST(PhysicsQueries, SphereCastStopsWhereTheSphereFirstTouches) {
    PhysicsWorld w;
    const ColliderId wall = AddStaticBox(w, {0, 0, 5}, {4, 4, 1}, Tag(1));  // front face at z = 4.5

    // The distance is how far the centre travels: 4.5 - 0.5 = 4.0. The hit point lies on the wall,
    // at 4.5.
    auto hit = w.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 100, QueryFilter{});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.collider, wall);
    EXPECT_EQ(hit->collider.owner, Tag(1));
    EXPECT_NEAR(hit->distance, 4.0f, 0.02f);
    EXPECT_NEAR(hit->point.z, 4.5f, 0.02f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    // Where it stopped the sphere overlaps nothing.
    EXPECT_TRUE(w.OverlapSphere({0, 0, hit->distance - 0.01f}, 0.5f).empty());

    // A ray past the edge misses; the sphere around it still grazes the wall.
    EXPECT_FALSE(w.Raycast({2.3f, 0, 0}, {0, 0, 1}, 100));
    // The wall ends at x = 2, so the centre passes 0.3 outside it. Contact comes when the
    // remaining depth is sqrt(0.5² - 0.3²) = 0.4, at a distance of about 4.1.
    hit = w.SphereCast({2.3f, 0, 0}, 0.5f, {0, 0, 3}, 100, QueryFilter{});  // direction need not be unit length
    ASSERT_TRUE(hit);
    EXPECT_GT(hit->distance, 4.0f);
    EXPECT_LT(hit->distance, 4.5f);

    // The sphere needs 4.0 units to touch, so 3.9 falls just short although the wall is closer
    // than its radius by then.
    EXPECT_FALSE(w.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 3.9f, QueryFilter{})) << "beyond maxDistance";
    EXPECT_FALSE(w.SphereCast({0, 0, 0}, 0.5f, {0, 0, -1}, 100, QueryFilter{}));
    // Bad input finds nothing.
    EXPECT_FALSE(w.SphereCast({0, 0, 0}, 0.5f, {0, 0, 0}, 100, QueryFilter{}));
    EXPECT_FALSE(w.SphereCast({0, 0, 0}, 0.0f, {0, 0, 1}, 100, QueryFilter{}));
    EXPECT_FALSE(w.SphereCast({0, NAN, 0}, 0.5f, {0, 0, 1}, 100, QueryFilter{}));
}

TEST(PhysicsQueries, SphereCastCanSeeOnlyStaticGeometry) {
    PhysicsWorld w;
    const ColliderId wall = AddStaticBox(w, {0, 0, 10}, {4, 4, 1});
    const ColliderId zone = AddStaticBox(w, {0, 0, 2}, {4, 4, 1}, nullptr, true);
    const auto actor = AddBall(w, {0, 0, 4}, 0.5f, nullptr, true);  // kinematic, like a character
    const auto crate = AddBall(w, {0, 0, 6}, 0.5f);
    // Without kinematic set, this ball counts as a dynamic body for the filter.
    w.SetUseGravity(crate.body, false);

    struct Case {
        const char* what;
        bool triggers, kinematic, dynamic;
        ColliderId expected;
    };
    // Near sides are at z = 1.5, 3.5, 5.5 and 9.5. Each case filters out one more kind, so the
    // cast reaches the next object along the line.
    for (const Case& c : {Case{"everything", true, true, true, zone},
                          Case{"no triggers", false, true, true, actor.collider},
                          Case{"no characters", false, false, true, crate.collider},
                          Case{"static only", false, false, false, wall}}) {
        QueryFilter f;
        f.hitTriggers = c.triggers;
        f.hitKinematicBodies = c.kinematic;
        f.hitDynamicBodies = c.dynamic;
        const auto hit = w.SphereCast({0, 0, 0}, 0.3f, {0, 0, 1}, 100, f);
        ASSERT_TRUE(hit) << c.what;
        EXPECT_EQ(hit->collider.collider, c.expected) << c.what;
    }
}

}  // namespace
}  // namespace ms
