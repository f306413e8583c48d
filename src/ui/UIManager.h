#pragma once

#include <memory>
#include <string>
#include <vector>

#include "level/ProgressStore.h"
#include "platform/core/AssetTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"

namespace ms {

class Animator;
class AudioSource;
class Image;
class SceneLoadOperation;
class Slider;
class Text;

// The gameplay scene's screen controller: HUD, control panels, joystick graphics, story box, rewards,
// results and unlocks. Other components reach it through `instance`. Its concerns are spread over
// UIManager.cpp (creation, start-up, story box), UIManagerHud.cpp (panels, joystick, HUD, sounds),
// UIManagerRewards.cpp (points, results, unlocks, enemy replacement) and UIManagerNavigation.cpp
// (pause, and leaving the level by a scene load) and UIManagerFlight.cpp (the tiger's flight mode).
class UIManager : public Component {
    MS_COMPONENT(UIManager, Component)
public:
    static void Bind(TypeBuilder<UIManager>& t);

    // The scene's screen controller; reads as missing once its object is gone.
    static Ref<UIManager> instance;

    // Level indices run 0..kLastLevel ("CurrentLevel", "UnlockedLevels").
    static constexpr int kLastLevel = ProgressStore::kLastLevel;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

    // Start-up and story box.
    void StartUp();
    Sequence Typer(std::string instruction, Ref<Text> textBox);
    void ObjectiveOky();

    // Control panels, joystick graphics, HUD.
    void DisableAllControls();
    void EnableRobotControls();
    void EnableHorseControls();
    void EnableBikeControls();
    void DeActivateJoystick();
    void ActivateJoystick();
    void ShowHud();

    // Rewards, results and unlocks.
    void AddToReward(int enemyPoints, int spawnvalue);
    void AddToReward(int enemyPoints);
    void ShowLevelPoints();
    void WinDelay();
    void LoseDelay();
    void GameOverUI(bool result);
    void CheckPowers();
    void DisableUnlockAnims();

    // Pause dialog and leaving the level; the dialogs' buttons call these.
    void Pause();
    void Resume();
    void Restart();
    void Menu();
    void NextLevel();

    // Flight mode of the winged tiger; the take-off and landing buttons call these.
    void OnPressFlightMode();
    void OnExitFlightMode();
    void WingCloser();

    Ref<Image> LoadingSlider;
    std::vector<Ref<GameObject>> Controls;
    Ref<GameObject> joyStick;
    Ref<GameObject> joyStick1;
    Ref<GameObject> PauseDialouge;
    Ref<GameObject> LoadingDialouge;
    Ref<GameObject> WinDialouge;
    Ref<GameObject> LoseDialouge;
    Ref<GameObject> Next;
    std::vector<Ref<GameObject>> unlockImages;
    std::vector<Ref<GameObject>> powerButtons;
    Ref<GameObject> SteadyWing1;
    Ref<GameObject> SteadyWing2;
    Ref<GameObject> FlapWing1;
    Ref<GameObject> FlapWing2;
    Ref<Animator> WingOpenAnimation1;
    Ref<Animator> WingOpenAnimation2;
    Ref<GameObject> RobotTransformButton;
    Ref<Image> dummy;
    std::vector<AssetRef<Sprite>> dummyImages;
    int currentPoints = 0;
    Ref<Slider> levelPoints;
    Ref<Slider> XP;
    Ref<Slider> powerBar;
    Ref<GameObject> inGameRewardTxt;
    AssetRef<AudioClip> winAud;
    AssetRef<AudioClip> loseAud;
    std::vector<Ref<AudioSource>> stopAudios;
    Ref<Text> storyText;
    std::vector<std::string> storyString;
    Ref<GameObject> ObjectiveScreen;
    Ref<GameObject> StoryBox;
    Ref<GameObject> FlightHorse;
    Ref<GameObject> FlightCam;
    Ref<GameObject> RiseButton;
    Ref<GameObject> FallButton;
    Ref<GameObject> FlightModeButton;
    Ref<GameObject> ExitFlightModeButton;
    Ref<GameObject> FlightModeGun;
    Ref<GameObject> GeneralUI;
    Ref<GameObject> MiniMap;
    Ref<GameObject> StartingLevelBox;
    bool gameOverOnce = true;
    Ref<GameObject> next;

    // For the run report: rewards given for kills, and which result was shown.
    int killCount = 0;
    bool levelWon = false;
    bool levelLost = false;

private:
    void StopAllAudios();
    void ResumeAllAudios();
    void DisableReawrdTxt();
    void ShowReward(int enemyPoints);
    void UnlockLevel();
    void UnlockPowers();
    void UnlockPowerAnimations();
    // The replacement of a killed enemy.
    Sequence SpawnEnemy(int value);
    // Shows the loading dialog and loads `sceneName` in the background; the new scene replaces this one.
    Sequence Loading(std::string sceneName);

    std::shared_ptr<SceneLoadOperation> asyncOperation;
    int counter = 0;
};

}  // namespace ms
