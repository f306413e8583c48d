#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bot/BotHands.h"
#include "bot/FormChooser.h"
#include "bot/FormTactics.h"
#include "bot/FrontEndPilot.h"
#include "bot/Perception.h"
#include "bot/Steering.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"

namespace ms {

// Plays the game through its screen: each frame, in the input phase, it looks at the HUD, the
// minimap and the camera, confirms story and objective screens, and hands the controls to the
// tactics of the form whose control panel is shown; outside a level it finds its way through the
// front end's screens (see FrontEndPilot). It acts only through the input layer and pressable HUD
// buttons. Its own draws come from `seed`, so a seed gives the same game every run.
class Autoplayer : public EngineSystem {
public:
    struct Settings {
        std::string enemySprite = "icon_enemy";
        // Continue buttons of the screens between the player and the level.
        std::vector<std::string> confirmButtons = {"/HUD/StoryBox/ObjectiveScreen/NextButton"};
        // A confirm button is pressed once it and its screen's text have stayed unchanged this long
        // (the text has been read).
        float readSeconds = 0.6f;
        // The result dialogs' ways on, the first that can be pressed is taken: the next level after a
        // win, the main menu where the win has no next level (the last one; the front end then picks
        // a level again), a retry after a loss.
        std::vector<std::string> resultButtons = {"/HUD/WinDialouge/Box/Next", "/HUD/WinDialouge/Box/MenuButton",
                                                  "/HUD/LoseDialouge/Box/RestartButton"};
        // How long the result is looked at first. Longer than the 2 s a `--level` run goes on after
        // its result, so such a run ends on the result screen it reports.
        float resultSeconds = 3.0f;
        // Screens that cover everything while a scene loads: nothing under them can be pressed.
        std::vector<std::string> waitScreens = {"/HUD/LoadingDialouge"};
        // The screens before and between levels: splash, consent, main menu, level selection.
        FrontEndPilot::Settings frontEnd;
    };

    explicit Autoplayer(std::uint32_t seed);
    Autoplayer(std::uint32_t seed, Settings settings);
    ~Autoplayer() override;

    // Tactics are tried in the order added; the robot's, the truck's and the tiger's come built in.
    void AddTactics(std::unique_ptr<FormTactics> tactics);

    SystemSlot Slot() const override { return SystemSlot::Player; }
    void Input() override;
    void SceneUnloading(Scene& old) override;

    // Confirm-button taps so far.
    int ConfirmTaps() const { return confirmTaps_; }
    // Result-dialog taps so far.
    int ResultTaps() const { return resultTaps_; }
    // Front-end taps so far (consent, main menu, level selection).
    int FrontEndTaps() const { return pilot_.Taps(); }
    const char* ActiveTactics() const { return active_ ? active_->Name() : "none"; }

    // Where the game time of a level went, while its map was shown: seconds in each form, the
    // tiger's split into on the ground and in the air, and in the changes between forms.
    enum class TimeIn { Robot, Croc, Truck, Tiger, Flight, Changing, Count };
    static const char* TimeInName(TimeIn part);
    double SecondsIn(TimeIn part) const { return secondsIn_[static_cast<int>(part)]; }

private:
    // Presses the first pressable button of `paths` once it and its screen's text stayed unchanged
    // for `seconds` on the clock that `now` reads; true while one of them is shown (the player is
    // reading).
    bool PressWhenRead(const Scene& scene, const std::vector<std::string>& paths, double seconds, double now,
                       int& taps);
    void Switch(FormTactics* tactics);
    void CountTime(const Scene& scene, const BotView& view, float dt);

    Settings settings_;
    RandomGenerator rng_;
    Perception perception_;
    BotHands hands_;
    Steering steering_;
    FormChooser chooser_;
    FrontEndPilot pilot_;
    std::vector<std::unique_ptr<FormTactics>> tactics_;
    FormTactics* active_ = nullptr;
    std::string confirmSeen_;
    std::string confirmText_;
    double confirmSince_ = 0;
    double lastTime_ = 0;
    int confirmTaps_ = 0;
    int resultTaps_ = 0;
    double secondsIn_[static_cast<int>(TimeIn::Count)] = {};
};

}  // namespace ms
