#include <string>

#include "CaseName.h"
#include "InlineController.h"
#include "LevelFixture.h"
#include "platform/standins/FollowCamera.h"

namespace ms::leveltest {
namespace {

enum Form { kRobot, kCroc, kBike };

// The level run of LevelFixture plus what the changes of form use: the croc and the bike (inactive,
// each with a camera target as child 0), the two transformation models, the main camera's follow
// camera, the bike camera, the HUD form icon with its three pictures, and the four sounds.
class FormRun : public LevelRun {
public:
    explicit FormRun(const RunSetup& setup = {}) : LevelRun(setup) {
        Scene& s = scene();
        s.BeginBuild();
        forms[kRobot] = robot;
        Child("CameraTarget", robot);
        forms[kCroc] = Object("Croc", false);
        forms[kCroc]->transform().SetPosition({30, 0, 30});
        forms[kCroc]->transform().SetRotation(Quat::Euler({0, -45, 0}));
        Child("CameraTarget", forms[kCroc]);
        forms[kBike] = Object("Bike", false);
        forms[kBike]->transform().SetPosition({-30, 0, 10});
        Child("CameraTarget", forms[kBike]);
        gm->crocPlayer = forms[kCroc];
        gm->bikePlayer = forms[kBike];

        models[0] = Object("TransformRobotCroc", false);
        models[1] = Object("TransformCrocBike", false);
        for (GameObject* model : models) model->AddComponent<Animator>()->controller = modelController.get();
        gm->transformAnim = models[0];
        gm->transformAnim1 = models[1];
        gm->transformAudio = {&robotCrocSound, &crocRobotSound};
        gm->transformAudio1 = {&crocBikeSound, &bikeCrocSound};

        GameObject* camera = Object("Main Camera");
        camera->SetTag("MainCamera");
        follow = camera->AddComponent<FollowCamera>();
        follow->target = &robot->transform().GetChild(0)->gameObject().transform();
        gm->BikeCamera = Object("BikeCamera", false);

        ui->dummy = Object("FormIcon")->AddComponent<Image>();
        ui->dummyImages = {&robotIcon, &crocIcon, &bikeIcon};
        s.EndBuild();
    }

    // Waits out a change; `forward` picks the change's direction only for its length.
    void Complete(bool robotCroc) { RunFor(robotCroc ? 5.05 : 3.65); }

    bool PanelShown(int form) const { return ui->Controls[static_cast<std::size_t>(form)]->activeSelf(); }
    bool AnyPanelShown() const { return PanelShown(kRobot) || PanelShown(kCroc) || PanelShown(kBike); }
    bool JoystickShown() const {
        return ui->joyStick->GetComponent<Image>()->IsEnabled() && ui->joyStick1->GetComponent<Image>()->IsEnabled();
    }
    bool JoystickHidden() const {
        return !ui->joyStick->GetComponent<Image>()->IsEnabled() && !ui->joyStick1->GetComponent<Image>()->IsEnabled();
    }
    const Transform* CameraTarget(int form) const { return forms[form]->transform().GetChild(0); }
    bool Highlight(int button) const {
        return ui->powerButtons[static_cast<std::size_t>(button)]->transform().GetChild(0)->gameObject().activeSelf();
    }

    GameObject* forms[3] = {};
    GameObject* models[2] = {};
    FollowCamera* follow = nullptr;

private:
    static std::unique_ptr<AnimatorControllerAsset> MakeModelController() {
        return test::InlineController("Model", R"({
          "parameters": [{"name": "Fwd", "type": "trigger"}, {"name": "Rev", "type": "trigger"}],
          "clips": [{"name": "Still", "duration": 1.0, "loop": true}],
          "layers": [{"name": "Base", "weight": 1, "entry": "Still", "states": [{"name": "Still", "clip": "Still"}]}]
        })");
    }
    GameObject* Object(const std::string& name, bool active = true) {
        GameObject* o = scene().CreateObject(name);
        o->SetActive(active);
        return o;
    }
    void Child(const std::string& name, GameObject* parent) { scene().CreateObject(name, &parent->transform()); }

    std::unique_ptr<AnimatorControllerAsset> modelController = MakeModelController();
    AudioClip robotCrocSound{"robot_croc"}, crocRobotSound{"croc_robot"};
    AudioClip crocBikeSound{"croc_bike"}, bikeCrocSound{"bike_croc"};
    Sprite robotIcon{"icon_robot"}, crocIcon{"icon_croc"}, bikeIcon{"icon_bike"};
};

struct Change {
    const char* name;
    int source, target;
    bool robotCroc;  // Transformation (robot <-> croc) or Transformation1 (croc <-> bike)
    int player;
    const char* sound;
    const char* trigger;
};

// The round robot -> croc -> bike -> croc -> robot, each change checked in its changing state and
// after it completes.
TEST(Transformation, AFullRoundThroughEveryChange) {
    FormRun run;
    ASSERT_TRUE(run.RunToLevelStart());
    const Change round[] = {
        {"robot to croc", kRobot, kCroc, true, 0, "robot_croc", "Fwd"},
        {"croc to bike", kCroc, kBike, false, 0, "croc_bike", "Fwd"},
        {"bike to croc", kBike, kCroc, false, 1, "bike_croc", "Rev"},
        {"croc to robot", kCroc, kRobot, true, 1, "croc_robot", "Rev"},
    };
    const char* icons[] = {"icon_robot", "icon_croc", "icon_bike"};
    for (const Change& c : round) {
        SCOPED_TRACE(c.name);
        GameObject& source = *run.forms[c.source];
        GameObject& target = *run.forms[c.target];
        GameObject& model = *run.models[c.robotCroc ? 0 : 1];
        // The source stands somewhere of its own, facing its own way, when the change starts.
        source.transform().SetPositionAndRotation({4.0f + c.source, 0, 7}, Quat::Euler({0, 20.0f + c.source * 30.0f, 0}));
        const Quat targetFacing = target.transform().rotation();
        const Quat sourceFacing = source.transform().rotation();
        if (c.target == kCroc && c.source == kBike) run.follow->SetEnabled(false);  // the change back enables it
        const int sounds = run.audio.Count(c.sound);
        const int triggers = model.GetComponent<Animator>()->TriggerCount(c.trigger);

        if (c.robotCroc) {
            run.gm->Transformation(c.player);
        } else {
            run.gm->Transformation1(c.player);
        }
        for (const double wait : {0.0, c.robotCroc ? 4.9 : 3.5}) {
            SCOPED_TRACE(wait);
            run.RunFor(wait);
            EXPECT_TRUE(run.gm->isTransforming);
            EXPECT_EQ(run.gm->player_num, c.player);
            EXPECT_FALSE(source.activeSelf());
            EXPECT_FALSE(target.activeSelf());
            EXPECT_TRUE(model.activeSelf());
            EXPECT_NEAR(Distance(model.transform().position(), source.transform().position()), 0.0f, 1e-4f);
            EXPECT_NEAR(Dot(model.transform().forward(), sourceFacing * Vec3::Forward()), 1.0f, 1e-4f);
            EXPECT_EQ(run.gm->activePlayer.Get(), &target);
            EXPECT_EQ(run.gm->miniMapControl->target.Get(), &target.transform());
            EXPECT_EQ(run.ui->dummy->overrideSprite.Get()->Name(), icons[c.target]);
            EXPECT_FALSE(run.AnyPanelShown());
            EXPECT_TRUE(run.JoystickHidden());
        }
        EXPECT_EQ(run.audio.Count(c.sound), sounds + 1);
        EXPECT_EQ(model.GetComponent<Animator>()->TriggerCount(c.trigger), triggers + 1);

        const Vec3 modelAt = model.transform().position();
        run.RunFor(c.robotCroc ? 0.15 : 0.2);
        EXPECT_FALSE(run.gm->isTransforming);
        EXPECT_FALSE(model.activeSelf());
        EXPECT_TRUE(target.activeSelf());
        EXPECT_NEAR(Distance(target.transform().position(), modelAt), 0.0f, 1e-4f);
        EXPECT_NEAR(Dot(target.transform().forward(), targetFacing * Vec3::Forward()), 1.0f, 1e-4f);  // its own
        EXPECT_EQ(run.gm->activePlayer.Get(), &target);
        for (int f = 0; f < 3; ++f) EXPECT_EQ(run.PanelShown(f), f == c.target) << f;
        // The bike is driven from its own panel: no joystick for it.
        EXPECT_EQ(run.JoystickShown(), c.target != kBike);
        EXPECT_EQ(run.JoystickHidden(), c.target == kBike);
        EXPECT_EQ(run.gm->BikeCamera->activeSelf(), c.target == kBike);
        EXPECT_EQ(run.LogCount("Monster Truck Camera Disabled"), c.source == kBike || c.target == kRobot ? 1u : 0u);
        EXPECT_TRUE(run.follow->IsEnabled());
        // The follow camera trails the croc and the robot; while the bike is in play it stays on the croc.
        EXPECT_EQ(run.follow->target.Get(), run.CameraTarget(c.target == kRobot ? kRobot : kCroc));
    }
}

// Unlock highlights of power buttons 2 (croc) and 3 (bike): on late enough levels, once per
// installation, and the clean-up 3.5 s later hides entry 2 but not entry 3.
struct UnlockCase {
    const char* name;
    int level;
    bool toBike;        // the change under test: croc -> bike, else robot -> croc
    bool seenBefore;    // "UnlockAnim2"/"UnlockAnim3" already 1
    bool shown;         // highlight right after the change
    bool shownLater;    // highlight 3.5 s after it
};

class Unlocks : public ::testing::TestWithParam<UnlockCase> {};

TEST_P(Unlocks, HighlightOnEnteringAForm) {
    const UnlockCase& c = GetParam();
    FormRun run;
    ASSERT_TRUE(run.RunToLevelStart());
    run.RunFor(5.1);  // the level start's own clean-up is done
    const char* flag = c.toBike ? "UnlockAnim3" : "UnlockAnim2";
    const int button = c.toBike ? 3 : 2;
    if (c.toBike) {
        run.gm->Transformation(0);
        run.Complete(true);
        run.RunFor(3.6);  // past the croc's clean-up
    }
    run.SetPref("CurrentLevel", c.level);
    if (c.seenBefore) run.SetPref(flag, 1);
    run.ui->unlockImages[0]->SetActive(true);  // the clean-up hides it even when nothing was revealed

    if (c.toBike) {
        run.gm->Transformation1(0);
    } else {
        run.gm->Transformation(0);
    }
    run.Complete(!c.toBike);
    EXPECT_EQ(run.Highlight(button), c.shown);
    EXPECT_EQ(run.Pref(flag), c.shown || c.seenBefore ? 1 : 0);
    run.RunFor(3.3);
    EXPECT_TRUE(run.ui->unlockImages[0]->activeSelf());
    EXPECT_EQ(run.Highlight(button), c.shown);
    run.RunFor(0.25);
    EXPECT_EQ(run.Highlight(button), c.shownLater);
    EXPECT_FALSE(run.ui->unlockImages[0]->activeSelf());
    for (int other = 0; other < 4; ++other) {
        if (other != button) { EXPECT_FALSE(run.Highlight(other)) << other; }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transformation, Unlocks,
    ::testing::Values(UnlockCase{"croc_on_level_5_shows_nothing", 5, false, false, false, false},
                      UnlockCase{"croc_on_level_6_shows_entry_2_until_the_clean_up", 6, false, false, true, false},
                      UnlockCase{"croc_on_level_15_a_second_time_shows_nothing", 15, false, true, false, false},
                      UnlockCase{"bike_on_level_8_shows_nothing", 8, true, false, false, false},
                      UnlockCase{"bike_on_level_9_shows_entry_3_and_keeps_it", 9, true, false, true, true},
                      UnlockCase{"bike_on_level_19_a_second_time_shows_nothing", 19, true, true, false, false}),
    test::CaseName());

TEST(Transformation, TheHighlightComesOnlyWithTheFirstChangeOfTheInstallation) {
    FormRun run;
    ASSERT_TRUE(run.RunToLevelStart());
    run.SetPref("CurrentLevel", 6);
    run.gm->Transformation(0);
    run.Complete(true);
    ASSERT_TRUE(run.Highlight(2));
    run.RunFor(3.6);
    run.gm->Transformation(1);
    run.Complete(true);
    run.gm->Transformation(0);
    run.Complete(true);
    EXPECT_FALSE(run.Highlight(2));
    EXPECT_EQ(run.Pref("UnlockAnim2"), 1);
}

TEST(Transformation, APauseHoldsAChange) {
    FormRun run;
    ASSERT_TRUE(run.RunToLevelStart());
    run.gm->Transformation(0);
    run.RunFor(2.0);
    Time::SetTimeScale(0.0f);
    test::FrameRunner(run.engine, false).Frames(600);  // 10 s of frames with time standing still
    EXPECT_TRUE(run.gm->isTransforming);
    EXPECT_TRUE(run.models[0]->activeSelf());
    EXPECT_FALSE(run.forms[kCroc]->activeSelf());
    Time::SetTimeScale(1.0f);
    run.RunFor(2.9);
    EXPECT_TRUE(run.gm->isTransforming);
    run.RunFor(0.2);
    EXPECT_FALSE(run.gm->isTransforming);
    EXPECT_TRUE(run.forms[kCroc]->activeSelf());
}

}  // namespace
}  // namespace ms::leveltest
