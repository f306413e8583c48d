/*
 * Starts a gameplay scene and binds the controller's members by name. Awake publishes `instance`
 * and sets time and sound running; Start schedules StartUp, which has the level data set and then
 * either calls StartAnim or shows the story box. The story is typed by a sequence, and `counter`
 * tells its two texts apart: ObjectiveOky moves on to the second text, then calls StartAnim. While
 * a scene loads in the background, Update copies its progress to the loading bar.
 */
#include "ui/UIManager.h"

#include <algorithm>

#include "level/GameManager.h"
#include "level/ProgressStore.h"
#include "level/SceneLookups.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/animationcomp/Animator.h"
#include "platform/scene/SceneLoadOperation.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace ms {

// Set in Awake and cleared in OnDestroy, so nothing can rely on it before this component's Awake
// has run.
Ref<UIManager> UIManager::instance;

// Delayed calls name their method by string, such as "StartUp" or "DisableReawrdTxt", and match
// the entries here, odd spelling included. AddToReward has two overloads, so each entry needs a
// cast to pick one.
void UIManager::Bind(TypeBuilder<UIManager>& t) {
    t.Static("instance", &UIManager::instance)
     .Field("LoadingSlider", &UIManager::LoadingSlider)
     .Field("Controls", &UIManager::Controls)
     .Field("joyStick", &UIManager::joyStick)
     .Field("joyStick1", &UIManager::joyStick1)
     .Field("PauseDialouge", &UIManager::PauseDialouge)
     .Field("LoadingDialouge", &UIManager::LoadingDialouge)
     .Field("WinDialouge", &UIManager::WinDialouge)
     .Field("LoseDialouge", &UIManager::LoseDialouge)
     .Field("Next", &UIManager::Next)
     .Field("unlockImages", &UIManager::unlockImages)
     .Field("powerButtons", &UIManager::powerButtons)
     .Field("SteadyWing1", &UIManager::SteadyWing1)
     .Field("SteadyWing2", &UIManager::SteadyWing2)
     .Field("FlapWing1", &UIManager::FlapWing1)
     .Field("FlapWing2", &UIManager::FlapWing2)
     .Field("WingOpenAnimation1", &UIManager::WingOpenAnimation1)
     .Field("WingOpenAnimation2", &UIManager::WingOpenAnimation2)
     .Field("RobotTransformButton", &UIManager::RobotTransformButton)
     .Field("dummy", &UIManager::dummy)
     .Field("dummyImages", &UIManager::dummyImages)
     .Field("currentPoints", &UIManager::currentPoints)
     .Field("levelPoints", &UIManager::levelPoints)
     .Field("XP", &UIManager::XP)
     .Field("powerBar", &UIManager::powerBar)
     .Field("inGameRewardTxt", &UIManager::inGameRewardTxt)
     .Field("winAud", &UIManager::winAud)
     .Field("loseAud", &UIManager::loseAud)
     .Field("stopAudios", &UIManager::stopAudios)
     .Field("storyText", &UIManager::storyText)
     .Field("storyString", &UIManager::storyString)
     .Field("ObjectiveScreen", &UIManager::ObjectiveScreen)
     .State("counter", &UIManager::counter)
     .Field("StoryBox", &UIManager::StoryBox)
     .Field("FlightHorse", &UIManager::FlightHorse)
     .Field("FlightCam", &UIManager::FlightCam)
     .Field("RiseButton", &UIManager::RiseButton)
     .Field("FallButton", &UIManager::FallButton)
     .Field("FlightModeButton", &UIManager::FlightModeButton)
     .Field("ExitFlightModeButton", &UIManager::ExitFlightModeButton)
     .Field("FlightModeGun", &UIManager::FlightModeGun)
     .Field("GeneralUI", &UIManager::GeneralUI)
     .Field("MiniMap", &UIManager::MiniMap)
     .Field("StartingLevelBox", &UIManager::StartingLevelBox)
     .Field("gameOverOnce", &UIManager::gameOverOnce)
     .Field("next", &UIManager::next)
     .State("killCount", &UIManager::killCount)
     .State("levelWon", &UIManager::levelWon)
     .State("levelLost", &UIManager::levelLost)
     .State("asyncOperation", &UIManager::asyncOperation)
     .Method("StartUp", &UIManager::StartUp)
     .Method("ObjectiveOky", &UIManager::ObjectiveOky)
     .Method("DisableAllControls", &UIManager::DisableAllControls)
     .Method("EnableRobotControls", &UIManager::EnableRobotControls)
     .Method("EnableHorseControls", &UIManager::EnableHorseControls)
     .Method("EnableBikeControls", &UIManager::EnableBikeControls)
     .Method("DeActivateJoystick", &UIManager::DeActivateJoystick)
     .Method("ActivateJoystick", &UIManager::ActivateJoystick)
     .Method("ShowHud", &UIManager::ShowHud)
     .Method("OnPressFlightMode", &UIManager::OnPressFlightMode)
     .Method("OnExitFlightMode", &UIManager::OnExitFlightMode)
     .Method("WingCloser", &UIManager::WingCloser)
     .Method("AddToReward", static_cast<void (UIManager::*)(int)>(&UIManager::AddToReward))
     .Method("AddToReward", static_cast<void (UIManager::*)(int, int)>(&UIManager::AddToReward))
     .Method("ShowLevelPoints", &UIManager::ShowLevelPoints)
     .Method("DisableReawrdTxt", &UIManager::DisableReawrdTxt)
     .Method("WinDelay", &UIManager::WinDelay)
     .Method("LoseDelay", &UIManager::LoseDelay)
     .Method("GameOverUI", &UIManager::GameOverUI)
     .Method("CheckPowers", &UIManager::CheckPowers)
     .Method("DisableUnlockAnims", &UIManager::DisableUnlockAnims)
     .Method("Pause", &UIManager::Pause)
     .Method("Resume", &UIManager::Resume)
     .Method("Restart", &UIManager::Restart)
     .Method("Menu", &UIManager::Menu)
     .Method("NextLevel", &UIManager::NextLevel);
}

void UIManager::Awake() {
    // Pause and the result screens leave time stopped when they load another scene.
    Time::SetTimeScale(1.0f);
    instance = this;
    ResumeAllAudios();
}

// A newer controller may already have taken `instance`; without the check, the old one's end would
// clear it.
void UIManager::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

void UIManager::Start() { Invoke("StartUp", 1.0f); }

void UIManager::Update() {
    // `asyncOperation` is null until Loading starts a load and again after a failed one, so the
    // bar is left alone outside a load.
    if (asyncOperation) LoadingSlider->SetFillAmount(std::clamp(asyncOperation->progress(), 0.0f, 1.0f));
}

void UIManager::StartUp() {
    GameManager::instance->SetLevelData();
    if (ProgressStore::ReadInt(ProgressStore::kStory) != 0) {
        GameManager::instance->StartAnim();
    } else {
        // Written when the box is shown, not when it has been read, so the next start goes
        // straight to StartAnim even if the player left midway.
        ProgressStore::WriteInt(ProgressStore::kStory, 1);
        StoryBox->SetActive(true);
    }
    // The power table in UIManagerRewards.cpp has four rows, each adding 1 to kRoboStrength once,
    // so 4 is a full bar. A fifth row would need a higher maximum here.
    powerBar->SetMaxValue(4.0f);
    // Typed in both cases; on later starts into the hidden box.
    StartSequence(Typer(At(storyString, 0, "UIManager.storyString"), storyText), "Typer");
}

// Takes its arguments by value because the sequence runs on after the caller has returned. It
// appends to what the box holds, so a second text needs the box emptied first. A text of 50
// characters takes 51 waits of 0.04 s, about 2 s of game time, and stands still while the time
// scale is 0.
Sequence UIManager::Typer(std::string instruction, Ref<Text> textBox) {
    co_await Wait(0.04);
    for (const char c : instruction) {
        Need(textBox->GetComponent<AudioSource>(), "sound source of the story text").Play();
        textBox->text.push_back(c);
        co_await Wait(0.04);
    }
    // Read when the typing ends: only the first text brings up `next`.
    if (counter == 0) next->SetActive(true);
}

void UIManager::ObjectiveOky() {
    if (counter != 0) {
        GameManager::instance->StartAnim();
        ObjectiveScreen->SetActive(false);
        return;
    }
    // Set before the second text starts, so that its end leaves `next` alone and the next call
    // takes the branch above.
    counter = 1;
    storyText->SetText("");
    StartSequence(Typer(At(storyString, 1, "UIManager.storyString"), storyText), "Typer");
}

}  // namespace ms
