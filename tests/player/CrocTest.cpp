// The croc form in a small scene: the croc with its mover, box collider and animation controller,
// its muzzles, shell effects, flame and charge effects, the sweep button with its gauge, a main
// camera with its shake, and templates that note when and where their copies appear. Nothing lies
// below the croc, so every move it makes is its own.

#include <cmath>

#include "CaseName.h"
#include "RobotFixture.h"
#include "platform/core/Input.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/CharacterController.h"
#include "player/CrocShootingControls.h"

namespace ms::playertest {
namespace {

std::unique_ptr<AnimatorControllerAsset> CrocController() {
    return InlineController("CrocTest", R"({
      "parameters": [{"name": "Walk", "type": "float"}, {"name": "Sweep", "type": "trigger"},
                     {"name": "Flame", "type": "trigger"}, {"name": "Charge", "type": "trigger"}],
      "clips": [{"name": "Idle", "duration": 1.0, "loop": true}],
      "layers": [{"name": "Base", "weight": 1, "entry": "Idle", "states": [{"name": "Idle", "clip": "Idle"}]}]
    })");
}

// The times at which pairs of `name` appeared; fails unless they come in pairs.
std::vector<double> PairTimes(const std::vector<Spawn>& spawns) {
    std::vector<double> times;
    EXPECT_EQ(spawns.size() % 2, 0u);
    for (std::size_t i = 0; i + 1 < spawns.size(); i += 2) {
        EXPECT_DOUBLE_EQ(spawns[i].time, spawns[i + 1].time);
        times.push_back(spawns[i].time);
    }
    return times;
}

class CrocFixture : public FormFixture {
protected:
    static constexpr Vec3 kCrocAt{5.0f, 50.0f, -3.0f};
    static constexpr float kSpeed = 6.0f;
    static constexpr float kGravity = 10.0f;
    static constexpr float kDt = static_cast<float>(test::kFrame);

    CrocFixture() {
        NoteCopies({&bullet, &flash, &missile, &launch, &sweep});
        Build();
        // Past the first pacing terms, so the first press of either button fires at once.
        RunFor(1.5);
    }
    bool ShellsShown() const { return shells[0]->activeSelf() && shells[1]->activeSelf(); }
    bool ShellsHidden() const { return !shells[0]->activeSelf() && !shells[1]->activeSelf(); }
    bool BoxOn() const { return croc->GetComponent<BoxCollider>()->IsEnabled(); }
    Image& Gauge() const { return *sweepButton->transform().GetChild(1)->gameObject().GetComponent<Image>(); }
    GameObject& GaugeObject() const { return sweepButton->transform().GetChild(1)->gameObject(); }
    float Yaw() const { return croc->transform().eulerAngles().y; }

    std::unique_ptr<AnimatorControllerAsset> controller = CrocController();
    Template bullet{"Bullet"};
    Template flash{"Flash"};
    Template missile{"Missile"};
    Template launch{"Launch"};
    Template sweep{"SweepEffect"};

    GameObject* croc = nullptr;
    CrocShootingControls* controls = nullptr;
    Animator* animator = nullptr;
    Transform* muzzles[2] = {nullptr, nullptr};
    GameObject* shells[2] = {nullptr, nullptr};
    GameObject* flame = nullptr;
    GameObject* charge = nullptr;
    GameObject* sweepButton = nullptr;
    ShakeObject* shake = nullptr;

private:
    void Build() {
        croc = Make("Croc", kCrocAt);
        croc->SetTag("Player");
        croc->transform().SetRotation(Quat::Euler({0, 90, 0}));
        croc->AddComponent<CharacterController>();
        croc->AddComponent<BoxCollider>()->isTrigger = true;
        animator = croc->AddComponent<Animator>();
        animator->controller = controller.get();
        muzzles[0] = &Make("MuzzleR", kCrocAt + Vec3{0.6f, 1.0f, 2.0f}, croc)->transform();
        muzzles[1] = &Make("MuzzleL", kCrocAt + Vec3{-0.6f, 1.0f, 2.0f}, croc)->transform();
        muzzles[1]->SetRotation(Quat::Euler({0, 80, 0}));
        shells[0] = Make("ShellR", kCrocAt, croc, false);
        shells[1] = Make("ShellL", kCrocAt, croc, false);
        flame = Make("Flame", kCrocAt, croc, false);
        charge = Make("Charge", kCrocAt, croc, false);

        sweepButton = Make("SweepButton");
        sweepButton->AddComponent<Button>();
        Make("Highlight", {}, sweepButton, false);
        Make("Gauge", {}, sweepButton, false)->AddComponent<Image>()->SetFillAmount(0.0f);
        GameObject* camera = Make("Camera", {0, 20, -30});
        camera->SetTag("MainCamera");
        shake = camera->AddComponent<ShakeObject>();

        controls = croc->AddComponent<CrocShootingControls>();
        controls->speed = kSpeed;
        controls->gravity = kGravity;
        controls->flame = flame;
        controls->sweep = &sweep.root();
        controls->charge = charge;
        controls->player_Bullet = &bullet.root();
        controls->missileEffect = &launch.root();
        controls->missile = &missile.root();
        controls->bulletEffect = &flash.root();
        controls->bullet_shells = {shells[0], shells[1]};
        controls->bullets_spawnPoints = {muzzles[0], muzzles[1]};
        controls->sweepButton = sweepButton;
    }
};

// ---- Guns and missiles ----

using CrocGunsTest = CrocFixture;

TEST_F(CrocGunsTest, HeldGunsShowShellsEveryFrameAndFirePairsMoreThanTwoTermsApart) {
    const double pressed = Time::time();
    // Shots leave before the frame's move, from where the muzzles stood then.
    const Vec3 right = muzzles[0]->position(), left = muzzles[1]->position();
    Input::SetButton("FireBullets", true);
    Frames(1);
    // The first pair comes at once, from both muzzles, with a flash at each and a light shake.
    const std::vector<Spawn> first = SpawnsOf("Bullet");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NEAR(Distance(first[0].position, right), 0.0f, 1e-4f);
    EXPECT_NEAR(Distance(first[1].position, left), 0.0f, 1e-4f);
    EXPECT_NEAR(Angle(first[1].rotation, muzzles[1]->rotation()), 0.0f, 0.01f);
    EXPECT_EQ(Live("Flash"), 2u);
    EXPECT_FLOAT_EQ(shake->shakeAmount, 0.1f);

    bool shownThroughout = true;
    for (int i = 0; i < 119; ++i) {
        Frames(1);
        shownThroughout = shownThroughout && ShellsShown();
    }
    EXPECT_TRUE(shownThroughout);  // also on the frames between pairs
    Input::SetButton("FireBullets", false);
    Frames(1);
    EXPECT_TRUE(ShellsHidden());  // on the frame of the release

    const std::vector<double> times = PairTimes(SpawnsOf("Bullet"));
    ASSERT_EQ(times.size(), 5u);  // 2 s of holding: 0 and the first frames past 0.4, 0.8, 1.2, 1.6 s
    EXPECT_NEAR(times[0], pressed + test::kFrame, 1e-6);
    for (std::size_t i = 1; i < times.size(); ++i) {
        const double gap = times[i] - times[i - 1];
        EXPECT_GT(gap, 0.4);
        EXPECT_LE(gap, 0.4 + test::kFrame + 1e-6);
    }
    RunFor(1.0);
    EXPECT_EQ(Live("Flash"), 0u);
    EXPECT_EQ(Live("Bullet"), 10u);  // bullets are left to their own behaviour
}

TEST_F(CrocGunsTest, BothButtonsHeldPaceGunsAndMissilesEachOnTheirOwn) {
    Input::SetButton("FireBullets", true);
    Input::SetButton("FireMissile", true);
    RunFor(3.0);
    Input::SetButton("FireBullets", false);
    Frames(1);
    // The missiles held alone leave the shells hidden.
    EXPECT_TRUE(ShellsHidden());
    Input::SetButton("FireMissile", false);

    const std::vector<double> guns = PairTimes(SpawnsOf("Bullet"));
    const std::vector<double> missiles = PairTimes(SpawnsOf("Missile"));
    EXPECT_EQ(guns.size(), 8u);
    ASSERT_EQ(missiles.size(), 3u);
    EXPECT_EQ(SpawnsOf("Launch").size(), 6u);
    EXPECT_DOUBLE_EQ(missiles[0], guns[0]);
    for (std::size_t i = 1; i < missiles.size(); ++i) {
        const double gap = missiles[i] - missiles[i - 1];
        EXPECT_GT(gap, 1.0);
        EXPECT_LE(gap, 1.0 + test::kFrame + 1e-6);
    }
}

TEST_F(CrocGunsTest, ReleaseAndPressAgainWaitsOutTheStampButALongBreakFiresAtOnce) {
    Input::SetButton("FireMissile", true);
    Frames(1);
    Input::SetButton("FireMissile", false);
    RunFor(0.5);
    // Pressed again before the stamp plus the term: the pacing holds across the release.
    Input::SetButton("FireMissile", true);
    Frames(1);
    EXPECT_EQ(SpawnsOf("Missile").size(), 2u);
    Input::SetButton("FireMissile", false);
    RunFor(2.0);
    Input::SetButton("FireMissile", true);
    Frames(1);
    EXPECT_EQ(SpawnsOf("Missile").size(), 4u);
    EXPECT_FLOAT_EQ(shake->shakeAmount, 0.25f);
}

// ---- Turning, driving and gravity ----

struct StickCase {
    const char* name;
    float horizontal, vertical;
    float yawPerSecond;      // degrees
    float forwardPerSecond;  // along the facing at the start
};

class CrocStickTest : public CrocFixture, public ::testing::WithParamInterface<StickCase> {};

TEST_P(CrocStickTest, TurnsAboutItsOwnAxisDrivesAlongItsFacingAndSinksAtTheSameRateEachFrame) {
    const StickCase& c = GetParam();
    const Vec3 start = croc->transform().position();
    const Vec3 facing = croc->transform().forward();
    const float yaw = Yaw();
    Input::SetAxis("Horizontal", c.horizontal);
    Input::SetAxis("Vertical", c.vertical);

    // Rebuilt every frame, the downward term is a speed: the drop per frame stays the same.
    const float dropPerFrame = kGravity * kDt * kDt;
    float lastY = start.y;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        const float y = croc->transform().position().y;
        EXPECT_NEAR(lastY - y, dropPerFrame, 1e-4f) << "frame " << i;
        lastY = y;
    }
    float turned = Yaw() - yaw;
    if (turned > 180.0f) turned -= 360.0f;
    if (turned < -180.0f) turned += 360.0f;
    EXPECT_NEAR(turned, c.yawPerSecond, 0.05f);
    Vec3 moved = croc->transform().position() - start;
    moved.y = 0;
    EXPECT_NEAR(Dot(moved, facing), c.forwardPerSecond, 0.01f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Walk"), c.vertical * kSpeed);
}

const StickCase kStickCases[] = {
    {"Centred", 0.0f, 0.0f, 0.0f, 0.0f},
    {"FullRight", 1.0f, 0.0f, 30.0f, 0.0f},
    {"HalfLeft", -0.5f, 0.0f, -15.0f, 0.0f},
    {"Forward", 0.0f, 1.0f, 0.0f, 6.0f},
    {"HalfBack", 0.0f, -0.5f, 0.0f, -3.0f},
};
INSTANTIATE_TEST_SUITE_P(Rows, CrocStickTest, ::testing::ValuesIn(kStickCases), test::CaseName());

TEST_F(CrocStickTest, PausedItNeitherTurnsMovesNorRefillsAndFiresAtMostOneMorePairEach) {
    controls->Sweep();
    RunFor(1.0);
    const float fill = Gauge().fillAmount();
    const Vec3 at = croc->transform().position();
    const float yaw = Yaw();
    Time::SetTimeScale(0.0f);
    Input::SetAxis("Horizontal", 1.0f);
    Input::SetAxis("Vertical", 1.0f);
    Input::SetButton("FireBullets", true);
    Input::SetButton("FireMissile", true);
    Frames(120);
    EXPECT_EQ(SpawnsOf("Bullet").size(), 2u);
    EXPECT_EQ(SpawnsOf("Missile").size(), 2u);
    EXPECT_EQ(Distance(croc->transform().position(), at), 0.0f);
    EXPECT_EQ(Yaw(), yaw);
    EXPECT_EQ(Gauge().fillAmount(), fill);
    Time::SetTimeScale(1.0f);
}

// ---- Powers ----

using CrocPowersTest = CrocFixture;

TEST_F(CrocPowersTest, SweepSpawnsItsEffectLocksTheButtonAndRefillsInTenSeconds) {
    const double pressed = Time::time();
    controls->Sweep();
    EXPECT_TRUE(controls->sweeptimer);
    EXPECT_FALSE(sweepButton->GetComponent<Button>()->interactable);
    EXPECT_TRUE(GaugeObject().activeSelf());
    const std::vector<Spawn> effect = SpawnsOf("SweepEffect");
    ASSERT_EQ(effect.size(), 1u);
    EXPECT_NEAR(Distance(effect[0].position, croc->transform().position()), 0.0f, 1e-4f);
    EXPECT_NEAR(Angle(effect[0].rotation, croc->transform().rotation()), 0.0f, 0.01f);

    RunTo(pressed, 3.9);
    EXPECT_EQ(Live("SweepEffect"), 1u);
    RunTo(pressed, 4.1);
    EXPECT_EQ(Live("SweepEffect"), 0u);
    RunTo(pressed, 9.8);
    EXPECT_FALSE(sweepButton->GetComponent<Button>()->interactable);
    EXPECT_NEAR(Gauge().fillAmount(), 0.98f, 0.01f);
    RunTo(pressed, 10.2);
    EXPECT_FALSE(controls->sweeptimer);
    EXPECT_TRUE(sweepButton->GetComponent<Button>()->interactable);
    EXPECT_FALSE(GaugeObject().activeSelf());
    EXPECT_EQ(Gauge().fillAmount(), 0.0f);
}

TEST_F(CrocPowersTest, TwoFlamePressesASecondApartBurnOnceFromOneAndAHalfToTwoPointSevenFive) {
    const double pressed = Time::time();
    controls->Flame();
    RunTo(pressed, 1.0);
    controls->Flame();
    RunTo(pressed, 1.45);
    EXPECT_FALSE(flame->activeSelf());
    RunTo(pressed, 1.55);
    EXPECT_TRUE(flame->activeSelf());
    RunTo(pressed, 2.7);
    EXPECT_TRUE(flame->activeSelf());  // the second press's FlameDamage found it already on
    RunTo(pressed, 2.8);
    EXPECT_FALSE(flame->activeSelf());
    RunTo(pressed, 4.5);  // the second press's end at 3.75 s has nothing left to end
    EXPECT_FALSE(flame->activeSelf());
}

TEST_F(CrocPowersTest, ChargeDropsTheBoxColliderUntilOneAndAQuarterSecondsAfterItsHit) {
    controls->Charge();
    EXPECT_FALSE(BoxOn());
    RunFor(0.4);
    EXPECT_FALSE(charge->activeSelf());
    const double hit = Time::time();
    controls->ChargeDamage();
    EXPECT_TRUE(charge->activeSelf());
    RunTo(hit, 1.2);
    EXPECT_TRUE(charge->activeSelf());
    EXPECT_FALSE(BoxOn());
    RunTo(hit, 1.3);
    EXPECT_FALSE(charge->activeSelf());
    EXPECT_TRUE(BoxOn());
}

// A sweep during a flame or a charge ends it a second after the sweep's press.
struct SweepEndsCase {
    const char* name;
    bool flame;  // else the charge
};

class CrocSweepEndsTest : public CrocFixture, public ::testing::WithParamInterface<SweepEndsCase> {};

TEST_P(CrocSweepEndsTest, SweepEndsTheRunningPowerOneSecondAfterItsPress) {
    GameObject* effect = GetParam().flame ? flame : charge;
    if (GetParam().flame) {
        controls->Flame();
        RunFor(1.6);  // burning until 2.75 s after its press
    } else {
        controls->Charge();
        RunFor(0.4);
        controls->ChargeDamage();  // on until 1.25 s after this
        RunFor(0.1);
    }
    ASSERT_TRUE(effect->activeSelf());
    const double swept = Time::time();
    controls->Sweep();
    RunTo(swept, 0.95);
    EXPECT_TRUE(effect->activeSelf());
    RunTo(swept, 1.05);  // still before the power's own end
    EXPECT_FALSE(effect->activeSelf());
    EXPECT_TRUE(BoxOn());
}

const SweepEndsCase kSweepEndsCases[] = {{"Flame", true}, {"Charge", false}};
INSTANTIATE_TEST_SUITE_P(Rows, CrocSweepEndsTest, ::testing::ValuesIn(kSweepEndsCases), test::CaseName());

}  // namespace
}  // namespace ms::playertest
