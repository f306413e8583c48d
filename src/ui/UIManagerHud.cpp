/*
 * Switches the control panels, joystick pictures, HUD and listed sounds on and off, keeping no
 * state beyond the objects themselves.
 */
#include "level/SceneLookups.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "ui/UIManager.h"

namespace ms {
namespace {

// Puts the graphic's name in the message, since both joystick objects pass through here.
Image& JoystickImage(const Ref<GameObject>& graphic) {
    return Need(graphic->GetComponent<Image>(), "image of joystick graphic " + graphic->name());
}

}  // namespace

// Covers every entry of Controls, also any beyond the three indices used below.
void UIManager::DisableAllControls() {
    for (const Ref<GameObject>& panel : Controls) panel->SetActive(false);
}

// The Enable operations only add a panel; a form switch hides the others first.
void UIManager::EnableRobotControls() { At(Controls, 0, "UIManager.Controls")->SetActive(true); }

void UIManager::EnableHorseControls() { At(Controls, 1, "UIManager.Controls")->SetActive(true); }

// The order of Controls decides the form: 0 robot, 1 horse, 2 bike.
void UIManager::EnableBikeControls() { At(Controls, 2, "UIManager.Controls")->SetActive(true); }

// Only the pictures go; both joystick objects stay active.
void UIManager::DeActivateJoystick() {
    JoystickImage(joyStick1).SetEnabled(false);
    JoystickImage(joyStick).SetEnabled(false);
}

void UIManager::ActivateJoystick() {
    JoystickImage(joyStick1).SetEnabled(true);
    JoystickImage(joyStick).SetEnabled(true);
}

void UIManager::ShowHud() {
    GeneralUI->SetActive(true);
    MiniMap->SetActive(true);
}

void UIManager::StopAllAudios() {
    for (const Ref<AudioSource>& source : stopAudios) source->mute = true;
}

// Clears the flag on every listed source, even one that was muted before the pause.
void UIManager::ResumeAllAudios() {
    for (const Ref<AudioSource>& source : stopAudios) source->mute = false;
}

}  // namespace ms
