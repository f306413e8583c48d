/*
 * Checks that a collider's named layer decides which other colliders it meets. One wide trigger
 * overlaps everything placed in each scene, so what its contact log holds depends on the layers
 * and not on the positions. A name that is not known must be reported and then act as Default.
 */
#include "PhysicsCompFixture.h"

namespace ms {
namespace {

using test::ContactLog;
using test::PhysicsFixture;

class CollisionLayerComponents : public PhysicsFixture {
protected:
    // A kinematic body carrying a wide trigger, with a contact log.
    GameObject* Sensor(const std::string& layer) {
        GameObject* s = Make("Sensor", {0, 0, 0});
        Rigidbody* body = Add<Rigidbody>(s);
        body->isKinematic = true;
        body->useGravity = false;
        auto* box = Add<BoxCollider>(s);
        // Reaches 15 units each way from the origin, so objects at x = 5 and x = -5 are well
        // inside.
        box->size = {30, 4, 30};
        box->isTrigger = true;
        box->layer = layer;
        Add<ContactLog>(s);
        return s;
    }
};

TEST_F(CollisionLayerComponents, SensorMeetsThePlayerAndNotTheBuilding) {
    GameObject* sensor = Sensor("PlayerSensor");
    GameObject* building = Make("Building", {5, 0, 0});
    Add<BoxCollider>(building)->size = {4, 4, 4};
    GameObject* player = Make("Player", {-5, 0, 0});
    Add<CharacterController>(player)->layer = "Player";
    Steps(2);
    EXPECT_THAT(LogOf(sensor).Changes(), ::testing::ElementsAre("TriggerEnter Player"));
}

TEST_F(CollisionLayerComponents, UnknownLayerIsNamedWithItsFieldAndMeetsLikeDefault) {
    const std::size_t from = Log::LineCount();
    GameObject* sensor = Sensor("Sensors");
    GameObject* building = Make("Building", {5, 0, 0});
    Add<BoxCollider>(building)->size = {4, 4, 4};
    Steps(3);
    // Three steps have run, yet the message must appear once and not once per step.
    EXPECT_EQ(Log::CountSince(from, "scenes/test.json: object /Sensor, component BoxCollider, field layer: unknown "
                                    "layer \"Sensors\" (expected one of Default, Player, PlayerSensor, Civilian, "
                                    "CivilianSensor); using Default"),
              1u);
    EXPECT_THAT(LogOf(sensor).Changes(), ::testing::ElementsAre("TriggerEnter Building"));
    // Put right, it stops meeting the building.
    sensor->GetComponent<BoxCollider>()->layer = "PlayerSensor";
    // The new layer takes effect in this step, and the pair that no longer meets gets its exit.
    Steps(1);
    EXPECT_THAT(LogOf(sensor).Changes(), ::testing::ElementsAre("TriggerEnter Building", "TriggerExit Building"));
}

}  // namespace
}  // namespace ms
