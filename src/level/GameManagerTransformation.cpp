// GameManager: the changes between the player's forms, robot <-> croc <-> bike. A change hides the
// source form, plays the transformation model in its place and, after a fixed wait of game time,
// puts the target form where the model stands and hands it the controls.

#include <string>

#include "level/GameManager.h"
#include "level/ProgressStore.h"
#include "level/SceneLookups.h"
#include "platform/animationcomp/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/standins/FollowCamera.h"
#include "platform/standins/MiniMap.h"
#include "platform/ui/Image.h"
#include "ui/UIManager.h"

namespace ms {
namespace {

constexpr float kRobotCrocWait = 5.0f;
constexpr float kCrocBikeWait = 3.6f;
constexpr float kUnlockCleanupDelay = 3.5f;
// Stored level indices from which entering the croc or the bike shows its power button's highlight.
constexpr int kCrocHighlightAfterLevel = 5;
constexpr int kBikeHighlightAfterLevel = 8;

// The follow camera of the main camera (the active object tagged "MainCamera").
FollowCamera& MainFollowCamera() {
    if (const Scene* scene = Engine::Current().ActiveScene()) {
        for (const auto& object : scene->Objects()) {
            if (object->activeInHierarchy() && !object->IsPendingRemoval() && object->CompareTag("MainCamera")) {
                return Need(object->GetComponent<FollowCamera>(), "FollowCamera on the main camera '" + object->name() + "'");
            }
        }
    }
    ThrowMissing("the main camera (an active object tagged MainCamera)");
}

// Shows the unlock highlight of power button `button` the first time, per installation, that a
// form is entered on a level past `afterLevel`.
void RevealOnce(const char* flag, int afterLevel, int button) {
    if (ProgressStore::ReadInt(ProgressStore::kCurrentLevel) <= afterLevel || ProgressStore::ReadInt(flag) != 0) return;
    ProgressStore::WriteInt(flag, 1);
    const GameObject& powerButton = *At(UIManager::instance->powerButtons, button, "UIManager.powerButtons");
    ChildAt(powerButton.transform(), 0, "unlock highlight of power button " + std::to_string(button))
        .gameObject()
        .SetActive(true);
}

}  // namespace

void GameManager::Transformation(int player) {
    const bool forward = player == 0;
    GameObject& source = forward ? *robotPlayer : *crocPlayer;
    GameObject& target = forward ? *crocPlayer : *robotPlayer;
    BeginChange(player, source, target, *transformAnim, transformAudio, forward ? 1 : 0);
    StartSequence(Conversion(), "Conversion");
}

void GameManager::Transformation1(int player) {
    const bool forward = player == 0;
    GameObject& source = forward ? *crocPlayer : *bikePlayer;
    GameObject& target = forward ? *bikePlayer : *crocPlayer;
    BeginChange(player, source, target, *transformAnim1, transformAudio1, forward ? 2 : 1);
    StartSequence(Conversion1(), "Conversion1");
}

void GameManager::BeginChange(int player, GameObject& source, GameObject& target, GameObject& model,
                              const std::vector<AssetRef<AudioClip>>& sounds, int formIcon) {
    player_num = player;
    myAudio->PlayOneShot(At(sounds, player, "transformation sounds of GameManager").Get());
    isTransforming = true;

    const Transform& from = source.transform();
    model.transform().SetPositionAndRotation(from.position(), from.rotation());
    source.SetActive(false);
    model.SetActive(true);
    Need(model.GetComponent<Animator>(), "animation controller of " + model.name())
        .SetTrigger(player == 0 ? "Fwd" : "Rev");

    // Enemies aim at the target from here on, where it was last left, until it appears.
    activePlayer = &target;
    UIManager& ui = *UIManager::instance;
    Need(ui.dummy.Get(), "UIManager.dummy").overrideSprite = At(ui.dummyImages, formIcon, "UIManager.dummyImages");
    miniMapControl->target = &target.transform();

    ui.DeActivateJoystick();
    ui.DisableAllControls();
}

void GameManager::EndChange(GameObject& form, GameObject& model) {
    form.transform().SetPosition(model.transform().position());
    model.SetActive(false);
    form.SetActive(true);
}

Sequence GameManager::Conversion() {
    co_await Wait(kRobotCrocWait);
    UIManager& ui = *UIManager::instance;
    if (player_num == 0) {
        GameObject& croc = *crocPlayer;
        EndChange(croc, *transformAnim);
        MainFollowCamera().target = &ChildAt(croc.transform(), 0, "camera target of the croc (child 0)");
        ui.EnableHorseControls();
        activePlayer = crocPlayer;
        RevealOnce("UnlockAnim2", kCrocHighlightAfterLevel, 2);
        Invoke("DisableUnlockAnim", kUnlockCleanupDelay);
    }
    if (player_num == 1) {
        GameObject& robot = *robotPlayer;
        EndChange(robot, *transformAnim);
        MainFollowCamera().target = &ChildAt(robot.transform(), 0, "camera target of the robot (child 0)");
        ui.EnableRobotControls();
        activePlayer = robotPlayer;
    }
    ui.ActivateJoystick();
    isTransforming = false;
}

Sequence GameManager::Conversion1() {
    co_await Wait(kCrocBikeWait);
    UIManager& ui = *UIManager::instance;
    if (player_num == 0) {
        EndChange(*bikePlayer, *transformAnim1);
        ui.EnableBikeControls();
        BikeCamera->SetActive(true);
        activePlayer = bikePlayer;
        RevealOnce("UnlockAnim3", kBikeHighlightAfterLevel, 3);
        Invoke("DisableUnlockAnim", kUnlockCleanupDelay);
        // The joystick stays off: the bike is driven from its own panel.
    }
    if (player_num == 1) {
        BikeCamera->SetActive(false);
        Log::Write("Monster Truck Camera Disabled");
        EndChange(*crocPlayer, *transformAnim1);
        ui.EnableHorseControls();
        // The target is still the croc's child 0, from the croc's own change.
        MainFollowCamera().SetEnabled(true);
        activePlayer = crocPlayer;
        ui.ActivateJoystick();
    }
    isTransforming = false;
}

}  // namespace ms
