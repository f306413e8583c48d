/*
 * Checks that collision layers decide which colliders can form contact pairs. The first test asks
 * the layer table directly; the others place overlapping shapes in a world, step it and look for
 * events between chosen colliders. Because the shapes really do overlap, a missing event points to
 * filtering and not to distance. Layers can change on a live collider, and the pair is then ended
 * or started in the following step, so each change needs a step before its result can be read.
 */
#include <gtest/gtest.h>

#include "PhysicsTestUtil.h"

namespace ms {
namespace {

using test::AddStaticBox;
using test::EventsFor;
using test::Steps;

// Adds a box on its own kinematic body, which moves only when told to. A caller that wants to move
// it later passes body to receive the id; others leave it null.
ColliderId AddKinematicBox(PhysicsWorld& w, const Vec3& at, const Vec3& size, CollisionLayer layer, bool trigger,
                           BodyId* body = nullptr) {
    BodyDesc b;
    b.position = at;
    b.kinematic = true;
    b.useGravity = false;
    ColliderDesc c;
    c.shape = BoxShape{Vec3{}, size};
    c.body = w.AddBody(b);
    c.trigger = trigger;
    c.layer = layer;
    if (body) *body = c.body;
    return w.AddCollider(c);
}

TEST(PhysicsCollisionLayers, TableIsSymmetricAndSensorsMeetOnlyTheirTarget) {
    EXPECT_TRUE(LayersMeet(CollisionLayer::Default, CollisionLayer::Default));
    EXPECT_TRUE(LayersMeet(CollisionLayer::Player, CollisionLayer::PlayerSensor));
    EXPECT_TRUE(LayersMeet(CollisionLayer::Civilian, CollisionLayer::CivilianSensor));
    EXPECT_FALSE(LayersMeet(CollisionLayer::PlayerSensor, CollisionLayer::Default));
    EXPECT_FALSE(LayersMeet(CollisionLayer::PlayerSensor, CollisionLayer::Civilian));
    EXPECT_FALSE(LayersMeet(CollisionLayer::PlayerSensor, CollisionLayer::PlayerSensor));
    EXPECT_FALSE(LayersMeet(CollisionLayer::CivilianSensor, CollisionLayer::Player));
    EXPECT_EQ(CollisionLayerNamed("PlayerSensor"), CollisionLayer::PlayerSensor);
    // Names match case-sensitively, and an unknown one gives no layer instead of falling back to
    // Default.
    EXPECT_EQ(CollisionLayerNamed("playersensor"), std::nullopt);
    EXPECT_EQ(CollisionLayerNamed(""), std::nullopt);
}

// A wide sensor riding a moving body over a building, a car and the player: only the player pair
// exists, while the building still stops what is not a sensor.
TEST(PhysicsCollisionLayers, SensorReportsThePlayerButNeverABuildingOrACar) {
    PhysicsWorld w;
    const ColliderId building = AddStaticBox(w, {0, 0, 0}, {6, 6, 6});
    BodyId sensorBody;
    // 40 units wide, so it reaches 20 to each side and encloses the building at 0, the car at 8
    // and the player at -8. Layers alone can account for the pairs that stay silent.
    const ColliderId sensor =
        AddKinematicBox(w, {0, 0, 0}, {40, 6, 40}, CollisionLayer::PlayerSensor, true, &sensorBody);
    const ColliderId car = AddKinematicBox(w, {8, 0, 0}, {2, 2, 4}, CollisionLayer::Default, false);
    const ColliderId player = AddKinematicBox(w, {-8, 0, 0}, {1, 2, 1}, CollisionLayer::Player, false);
    Steps(w, 2);
    EXPECT_TRUE(EventsFor(w, sensor, building).empty());
    EXPECT_TRUE(EventsFor(w, sensor, car).empty());
    ASSERT_EQ(EventsFor(w, sensor, player).size(), 1u);
    EXPECT_TRUE(EventsFor(w, sensor, player).front().trigger);

    // Moving the sensor keeps it following its body, and away from the player the pair ends.
    w.MoveKinematicBody(sensorBody, {{100, 0, 0}, Quat::Identity()});
    w.Step(0.02f);
    // The sensor now spans x from 80 to 120, far from the player at -8. The step that separates
    // them reports one Exit and no further Stay.
    const auto events = EventsFor(w, sensor, player);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().phase, ContactPhase::Exit);

    // A dynamic ball in the default layer lands on the building.
    BodyDesc b;
    b.position = {0, 5, 0};
    ColliderDesc c;
    c.shape = SphereShape{Vec3{}, 0.5f};
    c.body = w.AddBody(b);
    const ColliderId ball = w.AddCollider(c);
    // Two seconds are enough to fall from 5 and come to rest near 3.5, the building's top plus the
    // radius.
    Steps(w, 100);
    EXPECT_GT(w.BodyPose(c.body).position.y, 3.0f) << "the building must stop the ball";
    EXPECT_FALSE(EventsFor(w, building, ball).empty());
}

// A body meets what any of its colliders meets; which child touched still decides.
TEST(PhysicsCollisionLayers, CompoundBodyIsFilteredChildByChild) {
    PhysicsWorld w;
    const ColliderId sensor = AddStaticBox(w, {0, 0, 0}, {2, 2, 2}, nullptr, true);
    w.SetColliderLayer(sensor, CollisionLayer::PlayerSensor);
    BodyDesc b;
    b.position = {0, 0, 0};
    b.kinematic = true;
    const BodyId body = w.AddBody(b);
    ColliderDesc inside;
    inside.shape = BoxShape{Vec3{}, {1, 1, 1}};
    inside.body = body;
    inside.layer = CollisionLayer::Default;
    const ColliderId hull = w.AddCollider(inside);
    // Copies the body id too, so both colliders are children of the same body.
    ColliderDesc far = inside;
    far.pose.position = {10, 0, 0};
    far.layer = CollisionLayer::Player;
    const ColliderId pod = w.AddCollider(far);
    w.Step(0.02f);
    // The hull overlaps the sensor, but its layer does not meet it; the pod's layer does, but it
    // is 10 units away. Neither may report because of the other.
    EXPECT_TRUE(EventsFor(w, sensor, hull).empty());
    EXPECT_TRUE(EventsFor(w, sensor, pod).empty());
    // The player child moved into the sensor is reported, the default child still is not.
    w.SetColliderPose(pod, {{0.5f, 0, 0}, Quat::Identity()});
    // The pod now spans x from 0 to 1, inside the sensor's -1 to 1. Its pose is relative to the
    // body, which sits at the origin.
    w.Step(0.02f);
    EXPECT_TRUE(EventsFor(w, sensor, hull).empty());
    EXPECT_EQ(EventsFor(w, sensor, pod).size(), 1u);
}

TEST(PhysicsCollisionLayers, ChangingTheLayerEndsAndStartsPairs) {
    PhysicsWorld w;
    const ColliderId sensor = AddStaticBox(w, {0, 0, 0}, {4, 4, 4}, nullptr, true);
    const ColliderId walker = AddKinematicBox(w, {0, 0, 0}, {1, 1, 1}, CollisionLayer::Player, false);
    // Set before the first step, so no pair has begun under the sensor's earlier layer.
    w.SetColliderLayer(sensor, CollisionLayer::PlayerSensor);
    Steps(w, 2);
    ASSERT_EQ(EventsFor(w, sensor, walker).size(), 1u);
    EXPECT_EQ(EventsFor(w, sensor, walker).front().phase, ContactPhase::Stay);
    // Nothing moves from here on, so the layer changes alone cause the events. Civilian does not
    // meet PlayerSensor, which ends the pair.
    w.SetColliderLayer(walker, CollisionLayer::Civilian);
    w.Step(0.02f);
    ASSERT_EQ(EventsFor(w, sensor, walker).size(), 1u);
    EXPECT_EQ(EventsFor(w, sensor, walker).front().phase, ContactPhase::Exit);
    // CivilianSensor meets Civilian, so the same two shapes start afresh with Enter, not Stay.
    w.SetColliderLayer(sensor, CollisionLayer::CivilianSensor);
    w.Step(0.02f);
    ASSERT_EQ(EventsFor(w, sensor, walker).size(), 1u);
    EXPECT_EQ(EventsFor(w, sensor, walker).front().phase, ContactPhase::Enter);
}

}  // namespace
}  // namespace ms
