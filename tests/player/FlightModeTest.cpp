// Flight mode of the winged tiger: the switches of take-off and landing, the wings, the gun's poses,
// the flight missile, and the helicopter flight controller's own flying.

#include <cmath>

#include "InlineController.h"
#include "TigerFixture.h"
#include "platform/animationcomp/AnimationSystem.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/standins/HelicopterController.h"
#include "ui/UIManager.h"
#include "ui/WingsOpener.h"

namespace ms::playertest {
namespace {

inline std::unique_ptr<AnimatorControllerAsset> WingController() {
    return test::InlineController("WingTest", R"({
      "parameters": [],
      "clips": [{"name": "Open", "duration": 1.2, "loop": false, "events": [{"time": 1.15, "function": "ReplaceWings"}]}],
      "layers": [{"name": "Base", "weight": 1, "entry": "Open", "states": [{"name": "Open", "clip": "Open"}]}]
    })");
}

// Writes the missile button into the input layer during the frame, before the flyer reads it: a
// write between frames is a held button whose press edge the next frame's start has cleared.
class MissilePress : public Component {
    MS_COMPONENT(MissilePress, Component)
public:
    static void Bind(TypeBuilder<MissilePress>&) {}
    void Update() override { Input::SetButton("FireMissile", held); }
    bool held = false;
};

class FlightModeTest : public TigerFixture {
protected:
    FlightModeTest() {
        RegisterComponent<MissilePress>();
        engine.AddSystem(&animation);
        presser = scene->FindByPath("/Floor")->AddComponent<MissilePress>();
        auto* box = tiger->AddComponent<BoxCollider>();
        box->center = {0, 1, 0};
        box->size = {1.6f, 1.6f, 3.4f};
        box->SetEnabled(false);
        auto* body = tiger->AddComponent<Rigidbody>();
        body->useGravity = false;
        body->isKinematic = true;
        flight = tiger->AddComponent<HelicopterController>();
        flight->SetEnabled(false);
        flight->missile = &flightMissile.root();
        flight->muzzle = muzzles[0];
        flightMissile.root().AddComponent<SpawnNote>();

        GameObject* holder = Make("UIManager");
        ui = holder->AddComponent<UIManager>();
        ui->FlightHorse = tiger;
        ui->FlightCam = Make("FlightCam", {}, nullptr, false);
        ui->RiseButton = Make("Rise", {}, nullptr, false);
        ui->FallButton = Make("Fall", {}, nullptr, false);
        ui->ExitFlightModeButton = Make("Land", {}, nullptr, false);
        ui->FlightModeButton = Make("TakeOff");
        ui->RobotTransformButton = Make("ToRobot");
        ui->FlightModeGun = Make("Gun", {}, tiger);
        for (int i = 0; i < 2; ++i) {
            flap[i] = Make("Flap" + std::to_string(i), {}, tiger, false);
            steady[i] = Make("Steady" + std::to_string(i), {}, tiger);
            wingAnim[i] = steady[i]->AddComponent<Animator>();
            wingAnim[i]->controller = wingController.get();
            wingAnim[i]->SetEnabled(false);
        }
        for (int i = 0; i < 2; ++i) {
            auto* opener = steady[i]->AddComponent<WingsOpener>();
            opener->WingLeft = flap[1];
            opener->WingRight = flap[0];
            opener->SteadyWingOther = steady[1 - i];
        }
        ui->SteadyWing1 = steady[0];
        ui->SteadyWing2 = steady[1];
        ui->FlapWing1 = flap[0];
        ui->FlapWing2 = flap[1];
        ui->WingOpenAnimation1 = wingAnim[0];
        ui->WingOpenAnimation2 = wingAnim[1];
        Frames(10);
    }

    bool Flying() const {
        return flight->IsEnabled() && tiger->GetComponent<BoxCollider>()->IsEnabled() && !tc->IsEnabled() &&
               !tiger->GetComponent<CharacterController>()->IsEnabled();
    }
    bool Grounded() const {
        return !flight->IsEnabled() && !tiger->GetComponent<BoxCollider>()->IsEnabled() && tc->IsEnabled() &&
               tiger->GetComponent<CharacterController>()->IsEnabled();
    }
    bool WingAnimsOn() const { return wingAnim[0]->IsEnabled() && wingAnim[1]->IsEnabled(); }
    bool WingAnimsOff() const { return !wingAnim[0]->IsEnabled() && !wingAnim[1]->IsEnabled(); }
    bool FlapShown() const { return flap[0]->activeSelf() && flap[1]->activeSelf(); }
    bool SteadyShown() const { return steady[0]->activeSelf() && steady[1]->activeSelf(); }

    AnimationSystem animation;
    MissilePress* presser = nullptr;
    std::unique_ptr<AnimatorControllerAsset> wingController = WingController();
    Template flightMissile{"FlightMissile"};
    HelicopterController* flight = nullptr;
    UIManager* ui = nullptr;
    GameObject* flap[2] = {};
    GameObject* steady[2] = {};
    Animator* wingAnim[2] = {};
};

TEST_F(FlightModeTest, TakeOffAndLandingSwitchControllersButtonsAndWings) {
    ui->OnPressFlightMode();
    EXPECT_TRUE(Flying());
    for (const auto& o : {ui->FlightCam, ui->RiseButton, ui->FallButton, ui->ExitFlightModeButton})
        EXPECT_TRUE(o->activeSelf()) << o->name();
    EXPECT_FALSE(ui->FlightModeButton->activeSelf());
    EXPECT_FALSE(ui->RobotTransformButton->activeSelf());
    EXPECT_TRUE(WingAnimsOn());

    RunFor(1.2);  // the opening clips reach their event: both folded wings give way to the flapping pair
    EXPECT_TRUE(FlapShown());
    EXPECT_FALSE(steady[0]->activeSelf() || steady[1]->activeSelf());

    ui->OnExitFlightMode();
    EXPECT_TRUE(Grounded());
    for (const auto& o : {ui->FlightCam, ui->RiseButton, ui->FallButton, ui->ExitFlightModeButton})
        EXPECT_FALSE(o->activeSelf()) << o->name();
    EXPECT_TRUE(ui->FlightModeButton->activeSelf());
    EXPECT_TRUE(ui->RobotTransformButton->activeSelf());
    EXPECT_FALSE(flap[0]->activeSelf() || flap[1]->activeSelf());
    EXPECT_TRUE(SteadyShown());
    EXPECT_TRUE(WingAnimsOn());
    RunFor(1.05);
    EXPECT_TRUE(WingAnimsOff());
}

// Landing before the wings opened: the opening restarts, so the folded wings never swap mid-landing,
// and the animations are off 1 s later.
TEST_F(FlightModeTest, LandingHalfASecondAfterTakeOff) {
    ui->OnPressFlightMode();
    RunFor(0.5);
    ui->OnExitFlightMode();
    EXPECT_FALSE(flap[0]->activeSelf() || flap[1]->activeSelf());
    EXPECT_TRUE(SteadyShown());
    RunFor(0.5);
    EXPECT_TRUE(SteadyShown());
    EXPECT_FALSE(FlapShown());
    RunFor(0.55);
    EXPECT_TRUE(WingAnimsOff());
    EXPECT_TRUE(SteadyShown());  // the restarted opening was cut off before its event
    RunFor(1.0);
    EXPECT_TRUE(SteadyShown());
}

// The landing's pending closer still runs: it switches the new opening off 1 s after the landing.
TEST_F(FlightModeTest, TakeOffWithinASecondOfLanding) {
    ui->OnPressFlightMode();
    RunFor(1.2);
    ui->OnExitFlightMode();
    RunFor(0.6);
    ui->OnPressFlightMode();
    EXPECT_TRUE(WingAnimsOn());
    RunFor(0.45);
    EXPECT_TRUE(WingAnimsOff());
    EXPECT_TRUE(Flying());
    RunFor(1.0);
    EXPECT_TRUE(SteadyShown());  // cut off before its event
    EXPECT_FALSE(FlapShown());
}

TEST_F(FlightModeTest, GunPosesAreSetAbsolutely) {
    const Quat flightPose = Quat::Euler(57, -90, -180);
    const Quat groundPose = Quat::Euler(93, -90, 180);
    for (int i = 0; i < 3; ++i) {
        ui->OnPressFlightMode();
        ui->OnPressFlightMode();
        EXPECT_LT(Angle(ui->FlightModeGun->transform().localRotation(), flightPose), 0.01f);
        ui->OnExitFlightMode();
        EXPECT_LT(Angle(ui->FlightModeGun->transform().localRotation(), groundPose), 0.01f);
    }
}

// A shot needs a fresh press, and the next one comes only more than twice the rate (4 s) later.
TEST_F(FlightModeTest, FlightMissileNeedsAFreshPressAndMoreThanFourSeconds) {
    ui->OnPressFlightMode();
    RunFor(2.5);  // the stamp starts at 0: nothing fires in the first 2 s of the game
    const auto press = [this] {
        presser->held = true;
        Frames(1);
    };
    const auto release = [this] {
        presser->held = false;
        Frames(1);
    };
    press();
    const double shot = Time::time();
    RunFor(3.0);  // held all along
    release();
    EXPECT_EQ(SpawnCount("FlightMissile"), 1u);
    RunFor(shot + 3.9 - Time::time());
    press();
    release();
    EXPECT_EQ(SpawnCount("FlightMissile"), 1u);
    RunFor(shot + 4.1 - Time::time());
    press();
    EXPECT_EQ(SpawnCount("FlightMissile"), 2u);
    EXPECT_LT((Spawns().back().position - muzzles[0]->position()).Length(), 0.05f);

    ui->OnExitFlightMode();  // on the ground the flight weapon is off
    release();
    RunFor(5.0);
    press();
    EXPECT_EQ(SpawnCount("FlightMissile"), 2u);
}

}  // namespace
}  // namespace ms::playertest
