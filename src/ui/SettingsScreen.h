#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

class Button;
class GameObject;
class PanelKeys;
class Text;

// The settings screen over the main menu or the pause dialog: volumes, full screen, vsync, frame
// cap, quality and camera sensitivity, each with a step down and a step up, and a page of the
// controls. Every change applies at once and is saved in the player's options. Back closes the
// controls page first, then the screen, which leaves whatever opened it as it was.
class SettingsScreen : public Component {
    MS_COMPONENT(SettingsScreen, Component)
public:
    static void Bind(TypeBuilder<SettingsScreen>& t);

    void Awake() override;
    void Update() override;

    void Open();
    void Back();
    void ShowControls();
    // Each steps its option by `direction` (-1 or +1); on and off options flip either way.
    void MasterVolume(int direction);
    void MusicVolume(int direction);
    void EffectsVolume(int direction);
    void CameraSensitivity(int direction);
    void Fullscreen(int direction);
    void Vsync(int direction);
    void FrameCap(int direction);
    void Quality(int direction);

    Ref<GameObject> mainPage;
    Ref<GameObject> controlsPage;
    Ref<Button> mainBack;      // the main page's back button: Escape works it
    Ref<Button> controlsBack;  // likewise on the controls page
    Ref<Text> masterText;
    Ref<Text> musicText;
    Ref<Text> effectsText;
    Ref<Text> sensitivityText;
    Ref<Text> fullscreenText;
    Ref<Text> vsyncText;
    Ref<Text> frameCapText;
    Ref<Text> qualityText;

private:
    void ShowPage(bool controls);
    // Shows the options' values; only after they change, so an open screen costs nothing a frame.
    void Refresh();

    std::uint64_t shown_ = 0;
};

}  // namespace ms
