#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameplayFixture.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/CharacterController.h"
#include "platform/physicscomp/PhysicsScene.h"
#include "platform/standins/FollowCamera.h"

namespace ms {
namespace {

using test::GameplayFixture;

struct Box {
    Vec3 center;
    Vec3 size;
    bool trigger = false;
};

// A robot of the game's build on open ground, trailed the way the level does it: from 9 m back
// and 4.8 m up, looking 1 m above a point at head height. Its capsule reaches up to the look
// point's sphere, so a camera that does not ignore its target collapses into the robot's head.
struct CameraRig : GameplayFixture {
    CameraRig() {
        GameObject* floor = scene().CreateObject("Floor");
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {200, 1, 200};
        robot = scene().CreateObject("Robot");
        auto* body = robot->AddComponent<CharacterController>();
        body->center = {0, 1.3f, 0};
        body->radius = 0.6f;
        body->height = 2.6f;
        GameObject* aim = scene().CreateObject("CameraTarget");
        aim->transform().SetParent(&robot->transform(), false);
        aim->transform().SetLocalPosition({0, 1.9f, 0});
        GameObject* cam = scene().CreateObject("Camera");
        follow = cam->AddComponent<FollowCamera>();
        follow->target = &aim->transform();
        follow->distance = 9.0f;
        follow->height = 4.8f;
        follow->lookAtHeight = 1.0f;
    }

    BoxCollider* AddBox(const Box& b) {
        GameObject* o = scene().CreateObject("Building");
        o->transform().SetPosition(b.center);
        auto* c = o->AddComponent<BoxCollider>();
        c->size = b.size;
        c->isTrigger = b.trigger;
        return c;
    }
    void Place(const Vec3& at, float yaw) {
        robot->transform().SetPosition(at);
        robot->transform().SetEulerAngles({0, yaw, 0});
        Frames(3);  // a fixed step or two: new colliders join the world, the controller follows
        follow->Snap();
    }

    const PhysicsWorld& World() const { return PhysicsSystem::Active()->World(); }
    Vec3 Camera() const { return follow->transform().position(); }
    Vec3 Look() const { return follow->LookPoint(*follow->target.Get()); }
    float Arm() const { return Distance(Camera(), Look()); }
    float FullArm() const { return Distance(follow->WantedPosition(*follow->target.Get()), Look()); }

    // Nothing solid and static lies between the camera and the look point, and the camera's
    // sphere (less the rounding it keeps off surfaces) is inside nothing.
    ::testing::AssertionResult SeesTarget() const {
        const Vec3 cam = Camera(), look = Look();
        QueryFilter solidStatic;
        solidStatic.hitTriggers = false;
        solidStatic.hitKinematicBodies = false;
        solidStatic.hitDynamicBodies = false;
        if (const auto hit = World().Raycast(cam, look - cam, Distance(cam, look), solidStatic)) {
            return ::testing::AssertionFailure() << "view from " << Str(cam) << " blocked at " << Str(hit->point);
        }
        if (World().Raycast(look, cam - look, Distance(cam, look), solidStatic)) {
            return ::testing::AssertionFailure() << "view from " << Str(cam) << " blocked (seen from the target)";
        }
        for (const ColliderRef& c : World().OverlapSphere(cam, follow->collisionRadius - 0.05f, kAllLayers, false)) {
            if (!c.body.IsValid()) return ::testing::AssertionFailure() << "camera at " << Str(cam) << " inside geometry";
        }
        return ::testing::AssertionSuccess();
    }
    static std::string Str(const Vec3& v) {
        return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
    }

    GameObject* robot = nullptr;
    FollowCamera* follow = nullptr;
};

struct Setting {
    const char* name;
    std::vector<Box> boxes;
    Vec3 at;
    float yaw;
    Vec3 walk;    // per frame, to sweep the robot past the geometry
    bool pulled;  // whether the camera has to come in at the start
};

// Buildings 10 m tall; one with its corner at the origin, two lining a street 3 m wide.
const Box kBlock{{-4, 5, -6}, {8, 10, 8}};
const Box kWest{{-7, 5, 0}, {11, 10, 40}};
const Box kEast{{7, 5, 0}, {11, 10, 40}};

TEST(FollowCamera, KeepsItsViewOfTheTargetAndStaysOutOfGeometry) {
    const std::vector<Setting> settings = {
        {"back to a corner", {kBlock}, {0.8f, 0, -1.2f}, 45, {0, 0, 0}, true},
        {"walking past a corner", {kBlock}, {1.2f, 0, -14}, 20, {0, 0, 0.15f}, false},
        {"street, facing a wall", {kWest, kEast}, {0, 0, 0}, 90, {0, 0, 0.1f}, true},
        {"street, facing along it", {kWest, kEast}, {0, 0, 0}, 0, {0, 0, 0.1f}, false},
        {"in a trigger zone", {{{0, 2, -5}, {6, 4, 6}, true}}, {0, 0, 0}, 0, {0, 0, 0}, false},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.name);
        CameraRig f;
        for (const Box& b : s.boxes) f.AddBox(b);
        f.Place(s.at, s.yaw);
        EXPECT_TRUE(f.SeesTarget());
        if (s.pulled) {
            EXPECT_LT(f.Arm(), f.FullArm() - 1.0f);
        } else {
            EXPECT_NEAR(f.Arm(), f.FullArm(), 0.05f);
        }
        for (int frame = 0; frame < 90; ++frame) {
            f.robot->transform().SetPosition(f.robot->transform().position() + s.walk);
            f.Frames(1);
            ASSERT_TRUE(f.SeesTarget()) << "frame " << frame;
        }
    }
}

TEST(FollowCamera, SwingsUpRatherThanPressIntoTheTargetsBack) {
    CameraRig f;
    f.AddBox(kWest);
    f.AddBox(kEast);
    f.Place({0, 0, 0}, 90);  // the wall behind is 1.5 m off, so the straight arm is shorter than minDistance
    const Vec3 offset = f.Camera() - f.Look();
    const Vec3 straight = (f.follow->WantedPosition(*f.follow->target.Get()) - f.Look()).Normalized();
    EXPECT_NEAR(offset.Length(), 1.0f, 0.1f);  // as far out as the straight arm reaches
    EXPECT_GT(offset.y / offset.Length(), straight.y + 0.1f);  // but looking down more steeply
    EXPECT_LT(offset.x, 0.0f);                                // from behind still
    EXPECT_TRUE(f.SeesTarget());
}

TEST(FollowCamera, EasesBackOutOnceTheWayIsClear) {
    CameraRig f;
    BoxCollider* block = f.AddBox(kBlock);
    f.Place({0.8f, 0, -1.2f}, 45);
    const float pulled = f.Arm();
    ASSERT_LT(pulled, f.FullArm() - 3.0f);

    block->SetEnabled(false);
    const float step = f.follow->returnSpeed / 60.0f;
    float last = pulled;
    int frames = 0;
    while (f.Arm() < f.FullArm() - 0.01f && frames < 600) {
        f.Frames(1);
        ++frames;
        EXPECT_LE(f.Arm(), last + step + 1e-3f) << "frame " << frames << ": jumped out";
        EXPECT_GE(f.Arm(), last - 1e-3f) << "frame " << frames << ": moved in with nothing in the way";
        last = f.Arm();
    }
    EXPECT_NEAR(float(frames), (f.FullArm() - pulled) / step, 3.0f);

    // Back in at once when the wall returns.
    block->SetEnabled(true);
    f.Frames(1);
    EXPECT_NEAR(f.Arm(), pulled, 0.05f);
    EXPECT_TRUE(f.SeesTarget());
}

}  // namespace
}  // namespace ms
