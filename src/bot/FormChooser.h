#pragma once

#include <string>
#include <vector>

#include "bot/BotView.h"

namespace ms {

class BotHands;
class Scene;

// The player's forms along their chain of changes: robot <-> croc <-> truck (the bike form), and the
// winged tiger, the croc's companion, reached from the croc by the take-off button and left by the
// robot button (which swaps the croc back in and changes it into the robot).
enum class BotForm { Robot = 0, Croc = 1, Truck = 2, Tiger = 3, None = 4 };

// Decides when the autoplayer changes form, and changes it through the buttons a finger would press:
// the croc for close fights (and now and then for a change), the truck when a tank or a car is in
// front, the tiger when no enemy has been within reach for a while (too far off, or hidden behind
// buildings) so that it flies there, the robot otherwise. It stays in a form a while before leaving
// it, so that it does not flap between forms (the tiger's stay counts from its landing, and it never
// leaves the tiger in the air), and it only heads for forms that have tactics, passing through a
// form without them on the way and never staying in one. During a change no control panel is on
// screen, so nothing is pressed then.
class FormChooser {
public:
    static constexpr int kForms = 4;
    struct Settings {
        std::string panels[kForms] = {"/HUD/RobotControls", "/HUD/CrocControls", "/HUD/BikeControls",
                                      "/HUD/CrocControls/TigerButtons"};
        // Shown on the croc panel while the tiger flies.
        std::string flightButton = "/HUD/CrocControls/LandButton";
        // The button that leaves each form (row) toward each other form (column), on the way there.
        std::string change[kForms][kForms] = {
            {"", "/HUD/RobotControls/ToCrocButton", "/HUD/RobotControls/ToCrocButton", "/HUD/RobotControls/ToCrocButton"},
            {"/HUD/CrocControls/ToRobotButton", "", "/HUD/CrocControls/ToBikeButton", "/HUD/CrocControls/TakeOffButton"},
            {"/HUD/BikeControls/ToCrocButton", "/HUD/BikeControls/ToCrocButton", "", "/HUD/BikeControls/ToCrocButton"},
            {"/HUD/CrocControls/ToRobotButton", "/HUD/CrocControls/ToRobotButton", "/HUD/CrocControls/ToRobotButton", ""}};
        // Names of the tactics that fight in each form.
        std::vector<std::string> tactics[kForms] = {{"robot"}, {"croc"}, {"truck", "bike"}, {"tiger"}};
        float minStay = 15.0f;      // seconds in a form before leaving it by choice
        float tigerStay = 30.0f;    // seconds the tiger fights on the ground before going back
        float closeRange = 12.0f;   // an enemy this near is a fight for the croc
        // A tank or armed car this near, in front, with the way to it clear and no other enemy nearer
        // (the truck drives at the nearest marker), calls for the truck.
        float heavyRange = 45.0f;
        float markerMatch = 4.0f;   // a marker this near a tank or car is that tank or armed car
        float heavyCone = 60.0f;    // degrees either side of the facing that count as in front
        float heavyMemory = 8.0f;   // seconds the truck is still wanted after the last tank or car seen
        float lookEvery = 0.5f;     // seconds between two looks for tanks and cars
        float varietyAfter = 60.0f; // seconds as the robot with an enemy about, then the croc for a while
        float varietyRange = 30.0f;
        // Within reach: an enemy this near and in sight (or close); none for `reachPatience`
        // seconds calls for the tiger.
        float reachRange = 55.0f;
        float reachPatience = 12.0f;
        // What a tank or an armed car looks like: its tag, or the start of its name. Traffic cars
        // ("TrafficCar", "Car") fight nobody: the district is full of them, and counting them would
        // keep the bot in the truck for good.
        std::vector<std::string> heavyTags = {"EnemyTank"};
        std::vector<std::string> heavyNames = {"EnemyTank", "EnemyMuscleCar"};
        // A truck that has not run its tank or car down in this long will not: it goes back, and
        // the next call for the truck waits this long again.
        float truckPatience = 25.0f;
        float truckRest = 45.0f;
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
        bool outOfReach = false;      // no enemy within reach for a while
        bool flying = false;          // the tiger is in the air
    };

    FormChooser() = default;
    explicit FormChooser(Settings settings) : settings_(std::move(settings)) {}

    // The tactics now registered with the autoplayer, by name: forms without any are not chosen.
    void SetTactics(const std::vector<std::string>& names);
    bool HasTactics(BotForm form) const { return form != BotForm::None && fights_[static_cast<int>(form)]; }

    // The form whose control panel is on screen; None during a change (or with no panel shown).
    BotForm Shown(const Scene& scene) const;
    bool Flying(const Scene& scene) const;
    // The form to be in, for this situation.
    BotForm Decide(const Situation& situation) const;
    // Looks, decides and, when a change serves, taps the button toward it; true when it tapped.
    bool Step(const Scene& scene, const BotView& view, BotHands& hands);
    void Reset();

private:
    // Whether a tank or car is in front, and whether one of them is a tank.
    bool SeesHeavy(const Scene& scene, const BotView& view, bool* tank) const;
    bool InReach(const BotView& view) const;

    Settings settings_;
    bool fights_[kForms] = {true, false, false, false};
    bool flying_ = false;
    BotForm current_ = BotForm::None;
    BotForm goal_ = BotForm::None;  // the form a change under way heads for
    double since_ = 0;
    double robotSince_ = 0;  // as the robot with an enemy about since
    double nextLook_ = 0;
    double heavyAt_ = -1e9;
    double reachAt_ = 0;  // an enemy last within reach
    double tankAt_ = -1e9;
    double truckRestUntil_ = -1e9;  // tanks and cars do not call the truck until then
};

}  // namespace ms
