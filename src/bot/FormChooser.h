#pragma once

#include <string>
#include <vector>

#include "bot/BotView.h"

namespace ms {

class BotHands;
class Scene;

// The player's forms along their chain of changes: robot <-> croc <-> truck (the bike form).
enum class BotForm { Robot = 0, Croc = 1, Truck = 2, None = 3 };

// Decides when the autoplayer changes form, and changes it through the transform buttons a finger
// would press: the croc for close fights (and now and then for a change), the truck when a tank or
// a car is in front, the robot otherwise. It stays in a form a while before leaving it, so that it
// does not flap between forms, and it only heads for forms that have tactics, passing through a
// form without them on the way and never staying in one. During a change no control panel is on
// screen, so nothing is pressed then.
class FormChooser {
public:
    struct Settings {
        std::string panels[3] = {"/HUD/RobotControls", "/HUD/CrocControls", "/HUD/BikeControls"};
        // The buttons that leave each form: toward the robot side of the chain, toward the truck side.
        std::string towardRobot[3] = {"", "/HUD/CrocControls/ToRobotButton", "/HUD/BikeControls/ToCrocButton"};
        std::string towardTruck[3] = {"/HUD/RobotControls/ToCrocButton", "/HUD/CrocControls/ToBikeButton", ""};
        // Names of the tactics that fight in each form.
        std::vector<std::string> tactics[3] = {{"robot"}, {"croc"}, {"truck", "bike"}};
        float minStay = 15.0f;      // seconds in a form before leaving it by choice
        float closeRange = 12.0f;   // an enemy this near is a fight for the croc
        float heavyRange = 45.0f;   // a tank or car this near, in front, calls for the truck
        float heavyCone = 60.0f;    // degrees either side of the facing that count as in front
        float heavyMemory = 8.0f;   // seconds the truck is still wanted after the last tank or car seen
        float lookEvery = 0.5f;     // seconds between two looks for tanks and cars
        float varietyAfter = 60.0f; // seconds as the robot with an enemy about, then the croc for a while
        float varietyRange = 30.0f;
        // What a tank or a car looks like: its tag, or the start of its name.
        std::vector<std::string> heavyTags = {"EnemyTank", "Car", "TrafficCar"};
        std::vector<std::string> heavyNames = {"EnemyTank", "EnemyMuscleCar"};
        // Only the truck's crush volume hurts a tank: one in front calls for the truck at once.
        std::string tankTag = "EnemyTank";
    };

    // What a choice is made from.
    struct Situation {
        BotForm current = BotForm::Robot;
        double stayed = 0;            // seconds in the current form
        float nearest = 1e9f;         // distance of the nearest enemy on the map
        bool heavySeen = false;       // a tank or car in front lately
        bool tankSeen = false;        // a tank in front lately
        bool variety = false;         // time for the croc, for a change
    };

    FormChooser() = default;
    explicit FormChooser(Settings settings) : settings_(std::move(settings)) {}

    // The tactics now registered with the autoplayer, by name: forms without any are not chosen.
    void SetTactics(const std::vector<std::string>& names);
    bool HasTactics(BotForm form) const { return form != BotForm::None && fights_[static_cast<int>(form)]; }

    // The form whose control panel is on screen; None during a change (or with no panel shown).
    BotForm Shown(const Scene& scene) const;
    // The form to be in, for this situation.
    BotForm Decide(const Situation& situation) const;
    // Looks, decides and, when a change serves, taps the button toward it; true when it tapped.
    bool Step(const Scene& scene, const BotView& view, BotHands& hands);
    void Reset();

private:
    // Whether a tank or car is in front, and whether one of them is a tank.
    bool SeesHeavy(const Scene& scene, const BotView& view, bool* tank) const;

    Settings settings_;
    bool fights_[3] = {true, false, false};
    BotForm current_ = BotForm::None;
    BotForm goal_ = BotForm::None;  // the form a change under way heads for
    double since_ = 0;
    double robotSince_ = 0;  // as the robot with an enemy about since
    double nextLook_ = 0;
    double heavyAt_ = -1e9;
    double tankAt_ = -1e9;
};

}  // namespace ms
