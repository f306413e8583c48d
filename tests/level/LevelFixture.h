/*
 * Gives each level test a LevelRun, whose constructor installs services and audio process-wide,
 * builds the whole GamePlay scene and records where the event and log counts stand. A test then
 * adjusts stored values, advances frames until the countdown runs, and reads the results through
 * public pointers into the scene. Because the installed services and audio are global and the
 * destructor withdraws them, only one LevelRun may exist at a time. RunSetup and LevelSetup carry
 * the numbers that Build turns into objects, and MakeEnemy adds a killable enemy next to the
 * spawned wave.
 */
#pragma once

// A gameplay scene built in code: GameManager with its Timer and sound source, a UIManager with every
// HUD element it uses, levels, start points, spawn points and enemy templates; the platform services
// on a temp folder and a sound output that counts what it is asked to play.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FrameRunner.h"
#include "InlineController.h"
#include "TempDir.h"
#include "enemies/CarShooter.h"
#include "enemies/EnemyFireGroundedRobot.h"
#include "game/GameTypes.h"
#include "level/GameManager.h"
#include "level/LevelStats.h"
#include "level/SpawnLocation.h"
#include "level/Timer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/animationcomp/Animator.h"
#include "platform/standins/MiniMap.h"
#include "platform/standins/MiniMapIcon.h"
#include "platform/physicscomp/SphereCollider.h"
#include "platform/scene/AnimatorControllerAsset.h"
#include "platform/services/Platform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "player/PlayerShootingControls.h"
#include "player/TigerController.h"
#include "ui/UIManager.h"

namespace ms::leveltest {

using test::kFrame;

// Counts the sounds started, by clip name.
class CountingOutput : public AudioOutput {
public:
    // Voices are numbered from 1, because the size is taken after the push, so 0 is never handed
    // out.
    Voice Start(const AudioSource&, const AudioClip& clip, const VoiceSettings&) override {
        started.push_back(clip.Name());
        return static_cast<Voice>(started.size());
    }
    // Stopping, muting or pausing leaves the list alone, so a count covers every sound started so
    // far, still playing or not.
    void Stop(Voice) override {}
    void SetVolume(Voice, float) override {}
    void SetMute(Voice, bool) override {}
    void SetPaused(Voice, bool) override {}
    int Count(const std::string& clip) const {
        int n = 0;
        for (const std::string& s : started) n += s == clip ? 1 : 0;
        return n;
    }
    std::vector<std::string> started;
};

// Animation parameters the level code and the tiger's controller set; the controller needs them to
// count triggers.
inline std::unique_ptr<AnimatorControllerAsset> MakeController() {
    return test::InlineController("LevelTest", R"({
      "parameters": [{"name": "Death", "type": "trigger"}, {"name": "Dead", "type": "trigger"},
                     {"name": "Shoot", "type": "bool", "default": true},
                     {"name": "Walk", "type": "float"}, {"name": "Turn", "type": "float"}],
      "clips": [{"name": "Idle", "duration": 1.0, "loop": true}],
      "layers": [{"name": "Base", "weight": 1, "entry": "Idle", "states": [{"name": "Idle", "clip": "Idle"}]}]
    })");
}

struct LevelSetup {
    float time = 120.0f;
    int pointsToWin = 100;
    std::vector<float> scenesTime;  // one intro scene per entry
};

struct RunSetup {
    std::uint32_t seed = 1;
    int spawnPoints = 9;
    int wave = 5;
    int enemyKinds = 5;
    int startPoints = 3;
    float playerHealth = 100.0f;
    std::vector<LevelSetup> levels = {LevelSetup{}};
    std::vector<std::string> storyString = {"Hi!", "Go"};
    bool storySeen = true;  // "Story" already 1
};

class LevelRun {
public:
    // The preferences open on the temp folder before Story is written and before any component can
    // read them. The counts are taken last, so nothing logged or reported while building is
    // included.
    explicit LevelRun(const RunSetup& setup = {}) : engine(setup.seed) {
        Log::SetStderr(false);
        RegisterGameTypes();
        services.prefs.Open(dir.Path());
        Platform::Install(&services);
        AudioOutput::SetCurrent(&audio);
        if (setup.storySeen) services.prefs.WriteInt("Story", 1);
        Build(setup);
        eventStart = services.analytics.EventCount();
        // The log is shared by every run in the process, so LogCount compares against this
        // position instead of zero.
        logStart = Log::LineCount();
    }
    // The scene goes first, while audio and services are still installed for anything its objects
    // do on removal. Both global pointers are then cleared, since the objects behind them are
    // members of this run and die with it.
    ~LevelRun() {
        engine.NewScene("Empty");
        AudioOutput::SetCurrent(nullptr);
        Platform::Install(nullptr);
    }

    Scene& scene() { return *engine.ActiveScene(); }
    // Frames at 60 per second; the runs also end where game time stands still (a result screen).
    void Frames(int n) { test::FrameRunner(engine, true).Frames(n); }
    void RunFor(double seconds) { test::FrameRunner(engine, true).RunFor(seconds); }
    // True when done held within maxSeconds, false when the time ran out, so callers assert on the
    // result.
    template <class F> bool RunUntil(double maxSeconds, F&& done) {
        return test::FrameRunner(engine, true).RunUntil(maxSeconds, done);
    }
    // The countdown runs from the level start on.
    bool Started() const { return !timer->stop; }
    // A level with no intro starts after about 1 s, and intro scenes add their own times. With
    // storySeen false the countdown waits for two ObjectiveOky calls, so without them this returns
    // false.
    bool RunToLevelStart(double maxSeconds = 10.0) {
        return RunUntil(maxSeconds, [&] { return Started(); });
    }

    std::size_t Events(const std::string& name) const { return services.analytics.CountSince(eventStart, name); }
    std::size_t LogCount(const std::string& line) const { return Log::CountSince(logStart, line); }
    int Pref(const char* key) const { return services.prefs.ReadInt(key); }
    // Call this before the frames in which the level reads the value; tests set CurrentLevel
    // straight after construction.
    void SetPref(const char* key, int value) { services.prefs.WriteInt(key, value); }

    // Live (not yet removed) objects whose name starts with `prefix`.
    std::vector<GameObject*> Live(const std::string& prefix) {
        std::vector<GameObject*> out;
        for (const auto& o : scene().Objects()) {
            // Tests only the start of the name and does not look at the active state: Start finds
            // Start0 as well as the inactive StartingBanner.
            if (!o->IsPendingRemoval() && o->name().rfind(prefix, 0) == 0) out.push_back(o.get());
        }
        return out;
    }
    // The spawn point an enemy stands at, from its position (points are 10 units apart on X).
    static int PointOf(const GameObject& enemy) {
        // Rounds to the nearest point, so x 34 still gives 3, but an enemy more than 5 units off
        // along X is read as standing at a neighbour.
        return static_cast<int>(std::lround(enemy.transform().position().x / 10.0f));
    }

    // An enemy of the killable kind, placed in the scene as the spawner would place it.
    template <class Health> Health* MakeEnemy(const std::string& name, int spawnIndex, float health, int points) {
        GameObject* enemy = scene().CreateObject(name);
        // Index 3 gives x 30, which PointOf turns back into 3; z 5 sets the enemy off from the
        // spawn point itself at z 0.
        enemy->transform().SetPosition({static_cast<float>(spawnIndex) * 10.0f, 0, 5});
        enemy->AddComponent<SpawnLocation>()->SetIndex(spawnIndex);
        enemy->AddComponent<MiniMapIcon>();
        enemy->AddComponent<SphereCollider>();
        GameObject* canvas = scene().CreateObject("HealthCanvas", &enemy->transform());
        Health* h = enemy->AddComponent<Health>();
        h->enemyHealth = health;
        h->destroyPoints = points;
        h->mainCanvas = canvas;
        h->healthSlider = scene().CreateObject("HealthBar", &canvas->transform())->AddComponent<Slider>();
        h->healthSlider->SetMaxValue(health);
        h->blast = &blastTemplate.root();
        // Resolved at compile time: a health type without a BlastLocation member skips the
        // assignment instead of failing to compile.
        if constexpr (requires { h->BlastLocation; }) h->BlastLocation = enemy;
        return h;
    }

    test::TempDir dir;
    PlatformServices services;
    CountingOutput audio;
    std::unique_ptr<AnimatorControllerAsset> controller = MakeController();
    AudioClip typeClip{"type"};
    AudioClip winClip{"win"};
    AudioClip loseClip{"lose"};
    Template blastTemplate{"Blast"};
    std::vector<std::unique_ptr<Template>> enemyTemplates;
    // Declared after everything the scene points to. Members are destroyed in reverse order, so
    // the engine goes before the templates, clips, controller, audio and services, and the temp
    // folder goes last.
    Engine engine;

    // Filled by Build and owned by the scene; they dangle once the destructor replaces it.
    GameManager* gm = nullptr;
    Timer* timer = nullptr;
    UIManager* ui = nullptr;
    GameObject* robot = nullptr;
    GameObject* playerPosition = nullptr;
    GameObject* spawnPoints = nullptr;
    std::vector<GameObject*> levels;
    std::vector<std::vector<GameObject*>> introScenes;  // per level
    std::size_t eventStart = 0;
    std::size_t logStart = 0;

private:
    GameObject* Make(const std::string& name, GameObject* parent = nullptr, bool active = true) {
        GameObject* o = scene().CreateObject(name, parent ? &parent->transform() : nullptr);
        // Sets only the object's own flag, so a child made active under an inactive parent still
        // reports activeSelf as true.
        o->SetActive(active);
        return o;
    }
    Slider* MakeSlider(const std::string& name, GameObject* parent) { return Make(name, parent)->AddComponent<Slider>(); }

    void Build(const RunSetup& setup) {
        // Templates are made before the scene and belong to this run. Each sits behind its own
        // unique_ptr, so its address holds while the vector grows, and GameManager is later given
        // the address of its root.
        for (int k = 0; k < setup.enemyKinds; ++k) {
            auto t = std::make_unique<Template>("Enemy" + std::to_string(k));
            t->root().AddComponent<SpawnLocation>();
            enemyTemplates.push_back(std::move(t));
        }
        Scene& s = engine.NewScene("GamePlay");
        s.BeginBuild();

        GameObject* hud = Make("Canvas");
        ui = Make("UI", hud)->AddComponent<UIManager>();
        // Order matters: the start test expects the first panel, the robot's, to be switched on
        // and the second to stay off.
        for (const char* panel : {"RobotPanel", "CrocPanel", "BikePanel"}) ui->Controls.push_back(Make(panel, hud));
        ui->joyStick = Make("Joystick", hud);
        ui->joyStick->AddComponent<Image>();
        ui->joyStick1 = Make("JoystickKnob", hud);
        ui->joyStick1->AddComponent<Image>();
        ui->WinDialouge = Make("Win", hud, false);
        ui->LoseDialouge = Make("Lose", hud, false);
        ui->Next = Make("Next", ui->WinDialouge.Get());
        for (int i = 0; i < 3; ++i) ui->unlockImages.push_back(Make("Unlock" + std::to_string(i), hud));
        for (int i = 0; i < 4; ++i) {
            GameObject* button = Make("Power" + std::to_string(i), hud);
            Make("Highlight", button, false);
            ui->powerButtons.push_back(button);
        }
        ui->levelPoints = MakeSlider("LevelPoints", hud);
        ui->XP = MakeSlider("XP", hud);
        ui->powerBar = MakeSlider("PowerBar", hud);
        ui->powerBar->SetMaxValue(4.0f);  // as the scene sets it; start-up sets it again
        ui->inGameRewardTxt = Make("Reward", hud, false);
        ui->inGameRewardTxt->AddComponent<Text>();
        ui->winAud = &winClip;
        ui->loseAud = &loseClip;
        ui->ObjectiveScreen = Make("Objective", hud);
        ui->StoryBox = Make("StoryBox", ui->ObjectiveScreen.Get(), false);
        GameObject* story = Make("StoryText", ui->StoryBox.Get());
        ui->storyText = story->AddComponent<Text>();
        AudioSource* typing = story->AddComponent<AudioSource>();
        typing->clip = &typeClip;
        // Without this the source could start a sound by itself and spoil the count of one sound
        // per character.
        typing->playOnAwake = false;
        ui->storyString = setup.storyString;
        ui->next = Make("Continue", ui->StoryBox.Get(), false);
        ui->GeneralUI = Make("GeneralUI", hud, false);
        ui->MiniMap = Make("MiniMapPanel", hud, false);
        ui->StartingLevelBox = Make("StartingBanner", hud, false);

        GameObject* managerObject = Make("GameManager");
        timer = managerObject->AddComponent<Timer>();
        timer->timeSlider = MakeSlider("TimeBar", hud);
        managerObject->AddComponent<AudioSource>();
        gm = managerObject->AddComponent<GameManager>();
        gm->warning = Make("Warning", hud, false)->AddComponent<Image>();
        gm->HealthSlider = MakeSlider("HealthBar", hud);
        // The maximum of 1000 is not the player's 100, so a test can see start-up change it. It is
        // raised before the value goes in, so 100 is not cut to a smaller range.
        gm->HealthSlider->SetMaxValue(1000.0f);
        gm->HealthSlider->SetValue(setup.playerHealth);
        gm->playerHealth = setup.playerHealth;
        gm->totalXP = 5000;
        gm->alwaysActiveEnemies = setup.wave;
        gm->enemyCounter = 2;  // StartLevel sets it to 5 whatever the scene says
        gm->blast = &blastTemplate.root();

        robot = Make("Robot");
        robot->SetTag("Player");
        robot->AddComponent<Animator>()->controller = controller.get();
        robot->AddComponent<PlayerShootingControls>();
        robot->transform().SetRotation(Quat::Euler({0, 90, 0}));
        gm->robotPlayer = robot;

        playerPosition = Make("PlayerStarts");
        for (int i = 0; i < setup.startPoints; ++i) {
            // x equals the start point's index, which lets a test tell from the robot's position
            // which one was drawn.
            Make("Start" + std::to_string(i), playerPosition)->transform().SetPosition({static_cast<float>(i), 0, -50});
        }
        gm->playerPosition = playerPosition;

        spawnPoints = Make("SpawnPoints");
        for (int i = 0; i < setup.spawnPoints; ++i) {
            GameObject* p = Make("Spawn" + std::to_string(i), spawnPoints);
            p->transform().SetPosition({static_cast<float>(i) * 10.0f, 0, 0});
            p->transform().SetRotation(Quat::Euler({0, static_cast<float>(i) * 10.0f, 0}));
        }
        gm->spawnPoints = &spawnPoints->transform();
        for (const auto& t : enemyTemplates) gm->enemies.push_back(&t->root());

        GameObject* levelRoot = Make("Levels");
        for (std::size_t n = 0; n < setup.levels.size(); ++n) {
            GameObject* level = Make("Level" + std::to_string(n), levelRoot, false);
            // Made before any other child, because tests reach it as child 0 of the level.
            GameObject* intro = Make("Intro", level, false);
            LevelStats* stats = level->AddComponent<LevelStats>();
            stats->time = setup.levels[n].time;
            stats->pointsToWin = setup.levels[n].pointsToWin;
            stats->scenesTime = setup.levels[n].scenesTime;
            // One entry per level even without shots, so introScenes and levels share the same
            // index.
            introScenes.emplace_back();
            // One shot per time keeps animScene and scenesTime equally long.
            for (std::size_t i = 0; i < stats->scenesTime.size(); ++i) {
                GameObject* shot = Make("Shot" + std::to_string(i), intro, false);
                stats->animScene.push_back(shot);
                introScenes.back().push_back(shot);
            }
            levels.push_back(level);
        }
        gm->Levels = levelRoot;
        gm->miniMap = Make("MiniMap");
        gm->miniMap->AddComponent<MiniMap>();
        s.EndBuild();
    }
};

}  // namespace ms::leveltest
