/*
 * Runs a character mover, a follow camera and a mini map for set numbers of frames and checks
 * positions, animator values and icon lists. The mover tests share a fixture that stands a robot
 * on a floor. They hold input axes, step frames and compare the travel with the mover's speed. The
 * camera and map tests build their own scenes and also check what changes at once against what
 * needs a frame to pass.
 */
#include <gtest/gtest.h>

#include <memory>

#include "GameplayFixture.h"
#include "platform/standins/FollowCamera.h"
#include "platform/standins/MiniMap.h"
#include "platform/standins/MiniMapIcon.h"
#include "platform/standins/ThirdPersonMover.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/CharacterController.h"

namespace ms {
namespace {

using test::GameplayFixture;

// The second layer's weight of 0.25 is what the walking test reads back with GetLayerWeight(1), to
// show that the mover leaves that layer alone.
constexpr const char* kLocomotion = R"({
  "parameters": [
    {"name": "Forward", "type": "float"}, {"name": "Turn", "type": "float"},
    {"name": "OnGround", "type": "bool"}, {"name": "Arms", "type": "float"}
  ],
  "clips": [{"name": "Idle", "duration": 1.0, "loop": true}],
  "layers": [{"name": "Base", "states": [{"name": "Idle", "clip": "Idle"}]},
             {"name": "Upper", "weight": 0.25, "states": [{"name": "Rest"}]}]
})";

// The floor is 1 thick and centred at -0.5, so its top is at height 0. The robot starts 0.05 above
// it and drops onto it during the settling frames.
struct MoverFixture : GameplayFixture {
    MoverFixture() {
        GameObject* floor = scene().CreateObject("Floor");
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {100, 1, 100};
        robot = scene().CreateObject("Robot");
        robot->transform().SetPosition({0, 0.05f, 0});
        robot->AddComponent<CharacterController>()->center = {0, 1, 0};
        animator = robot->AddComponent<Animator>();
        animator->controller = asset.get();
        mover = robot->AddComponent<ThirdPersonMover>();
        mover->moveSpeed = 3.0f;
        Frames(10);  // settle on the floor
    }
    // The animator gets only a raw pointer to this asset, so the fixture has to own it. Member
    // initializers run before the constructor body, so it exists by the time the body assigns it.
    std::unique_ptr<AnimatorControllerAsset> asset = test::MakeController("Locomotion", kLocomotion);
    GameObject* robot = nullptr;
    Animator* animator = nullptr;
    ThirdPersonMover* mover = nullptr;
};

// At 60 frames a second, 60 frames are one second, so a moveSpeed of 3 should give about 3 units
// along +Z.
TEST(ThirdPersonMover, WalksForwardWithTheVerticalAxisAndDrivesTheBaseLayer) {
    MoverFixture f;
    const Vec3 start = f.robot->transform().position();
    Input::SetAxis("Vertical", 1.0f);
    f.Frames(60);
    const Vec3 walked = f.robot->transform().position() - start;
    EXPECT_NEAR(walked.z, 3.0f, 0.3f);
    EXPECT_NEAR(walked.x, 0.0f, 0.05f);
    EXPECT_NEAR(walked.y, 0.0f, 0.1f);  // stays on the floor
    EXPECT_NEAR(f.animator->GetFloat("Forward"), 1.0f, 1e-3f);
    EXPECT_NEAR(f.animator->GetFloat("Turn"), 0.0f, 1e-3f);
    EXPECT_TRUE(f.animator->GetBool("OnGround"));
    EXPECT_FLOAT_EQ(f.animator->GetLayerWeight(1), 0.25f);

    Input::SetAxis("Vertical", 0.0f);
    f.Frames(2);
    EXPECT_FLOAT_EQ(f.animator->GetFloat("Forward"), 0.0f);
}

// The camera's yaw of 90 makes forward input mean +X, and its downward pitch must not slow the
// walk or push it into the floor. Turn is read after 2 frames because it is only large while the
// robot still faces +Z. The tight limit on z shows that the robot moves along the camera's
// direction from the start, not along its own turning front.
TEST(ThirdPersonMover, MovesRelativeToTheMainCameraAndTurnsTowardTheMove) {
    MoverFixture f;
    GameObject* cam = f.scene().CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetEulerAngles({20, 90, 0});  // looking down a little, toward +X
    const Vec3 start = f.robot->transform().position();
    Input::SetAxis("Vertical", 1.0f);
    f.Frames(2);
    EXPECT_GT(f.animator->GetFloat("Turn"), 0.2f);  // the move lies to the robot's right
    f.Frames(58);
    const Vec3 walked = f.robot->transform().position() - start;
    EXPECT_GT(walked.x, 2.5f);
    EXPECT_NEAR(walked.z, 0.0f, 0.1f);
    EXPECT_GT(f.robot->transform().forward().x, 0.99f);
}

TEST(ThirdPersonMover, FallsUnderGravityOffTheFloor) {
    MoverFixture f;
    f.robot->transform().SetPosition({0, 5, 0});
    f.Frames(5);
    EXPECT_FALSE(f.animator->GetBool("OnGround"));
    EXPECT_LT(f.robot->transform().position().y, 5.0f);
    f.Frames(90);
    EXPECT_TRUE(f.animator->GetBool("OnGround"));
    EXPECT_NEAR(f.robot->transform().position().y, 0.0f, 0.15f);
}

// The goal is the target's position, 6 back along its facing and 3 up: x = 10 - 6 = 4, y = 0 + 3 =
// 3, z = 5.
TEST(FollowCamera, EndsBehindAndAboveTheTargetLookingAtIt) {
    GameplayFixture f;
    GameObject* target = f.scene().CreateObject("Target");
    target->transform().SetPosition({10, 0, 5});
    target->transform().SetEulerAngles({0, 90, 0});  // facing +X: behind is -X
    GameObject* cam = f.scene().CreateObject("Camera");
    auto* follow = cam->AddComponent<FollowCamera>();
    follow->target = &target->transform();
    follow->distance = 6.0f;
    follow->height = 3.0f;
    follow->lookAtHeight = 1.0f;

    f.Frames(1);
    EXPECT_GT(Distance(cam->transform().position(), {4, 3, 5}), 1.0f);  // smoothed, not a jump
    f.Frames(120);
    const Vec3 p = cam->transform().position();
    EXPECT_NEAR(p.x, 4.0f, 0.05f);
    EXPECT_NEAR(p.y, 3.0f, 0.05f);
    EXPECT_NEAR(p.z, 5.0f, 0.05f);
    // The aim point is lookAtHeight above the target, at (10, 1, 5). A dot product above 0.999
    // means the view is within about 2.6 degrees of it.
    const Vec3 toTarget = (Vec3{10, 1, 5} - p).Normalized();
    EXPECT_GT(Dot(cam->transform().forward(), toTarget), 0.999f);

    follow->SetEnabled(false);
    target->transform().SetPosition({0, 0, 0});
    f.Frames(30);
    EXPECT_EQ(cam->transform().position(), p);
}

TEST(MiniMap, ListsLiveIconsRelativeToItsTargetAndRemovesAtOnce) {
    GameplayFixture f;
    GameObject* player = f.scene().CreateObject("Player");
    player->transform().SetPosition({10, 0, 10});
    auto* map = f.scene().CreateObject("MiniMap")->AddComponent<MiniMap>();
    map->target = &player->transform();
    map->range = 20.0f;
    auto make = [&](const char* name, const Vec3& at) {
        GameObject* o = f.scene().CreateObject(name);
        o->transform().SetPosition(at);
        return o->AddComponent<MiniMapIcon>();
    };
    // With the target at (10, 0, 10) and a range of 20, the first icon's offset is (5, 2, 0). The
    // second is 30 away, so it is listed but not in range. The third is left out while its object
    // is inactive.
    MiniMapIcon* near = make("Near", {15, 2, 10});
    MiniMapIcon* far = make("Far", {10, 0, 40});
    MiniMapIcon* hidden = make("Hidden", {0, 0, 0});
    hidden->gameObject().SetActive(false);

    auto icons = map->Icons();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].icon, near);
    EXPECT_EQ(icons[0].offset, (Vec3{5, 2, 0}));
    EXPECT_TRUE(icons[0].inRange);
    EXPECT_EQ(icons[1].icon, far);
    EXPECT_FALSE(icons[1].inRange);

    near->Remove();
    icons = map->Icons();
    ASSERT_EQ(icons.size(), 1u);  // at once, not at the end of the frame
    EXPECT_EQ(icons[0].icon, far);
    EXPECT_NE(near->gameObject().GetComponent<MiniMapIcon>(), nullptr);
    // Remove drops the icon from the list immediately but the component lives until the frame
    // ends. The object's address is taken now because the icon pointer must not be used after that
    // frame.
    GameObject* nearObject = &near->gameObject();
    near->SetEnabled(false);
    near->SetEnabled(true);  // a removed icon does not come back
    EXPECT_EQ(map->Icons().size(), 1u);
    f.Frames(1);
    EXPECT_EQ(nearObject->GetComponent<MiniMapIcon>(), nullptr);

    hidden->gameObject().SetActive(true);
    EXPECT_EQ(map->Icons().size(), 2u);
    Destroy(&far->gameObject());
    f.Frames(1);
    ASSERT_EQ(map->Icons().size(), 1u);
    // The icon that is left stands at the origin, so its offset from the target at (10, 0, 10) is
    // (-10, 0, -10).
    EXPECT_EQ(map->Icons()[0].offset, (Vec3{-10, 0, -10}));
}

}  // namespace
}  // namespace ms
