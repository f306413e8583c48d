#pragma once

#include <string>
#include <vector>

namespace ms {

class BotHands;
class Scene;

// Finds the autoplayer's way through the screens outside a level, as a player would: it waits out
// the title card, answers yes to the consent dialog, presses play in the main menu and a level
// button in the level selection. It only presses buttons that are shown and can be pressed, each
// after looking at its screen a moment, and presses nothing while a loading dialog covers the
// screen, so a navigation button is pressed once per visit. The clock is frame time: a menu
// reached from a result dialog keeps that dialog's time scale of 0.
class FrontEndPilot {
public:
    struct Settings {
        // The way on of each front-end screen; the first that can be pressed is taken.
        std::vector<std::string> ways = {"/ConsentCanvas/Consent/Dialog/YesButton", "/MenuCanvas/PlayButton",
                                         "/SelectionCanvas/Grid/Level01"};
        // Loading dialogs of the front end: the load is under way, nothing is pressed.
        std::vector<std::string> waitScreens = {"/MenuCanvas/LoadingDialog", "/SelectionCanvas/LoadingDialog"};
        // How long a screen is looked at before its button is pressed.
        double lookSeconds = 0.5;
    };

    FrontEndPilot() = default;
    explicit FrontEndPilot(Settings settings) : settings_(std::move(settings)) {}

    // One frame at frame time `now`: true while a front-end screen holds the player (a way on is
    // shown or its load is under way); nothing else should act then. After a press the scene may
    // switch at the end of the frame, so the caller does no more with `scene` this frame.
    bool Step(const Scene& scene, BotHands& hands, double now);
    // The scene changed: what was being looked at is gone.
    void Reset() { looking_.clear(); }

    // Front-end buttons pressed so far.
    int Taps() const { return taps_; }

private:
    Settings settings_;
    std::string looking_;
    double lookingSince_ = 0;
    int taps_ = 0;
};

}  // namespace ms
