/*
 * Decides which form to play and taps the HUD button that leads there. Step runs each frame: it
 * reads the shown form from the HUD, refreshes timestamps of what was last seen, turns them into a
 * Situation and lets Decide pick from that alone. The pick is kept as a goal, so a change that
 * passes through another form is carried on to its end. Reset puts the timestamps back for a new
 * scene.
 */
#include "bot/FormChooser.h"

#include <algorithm>
#include <cmath>

#include "bot/BotHands.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physicscomp/Physics.h"

namespace ms {
namespace {

int Index(BotForm form) { return static_cast<int>(form); }

}  // namespace

// A form counts as fought in when at least one of the tactics listed for it is among `names`.
void FormChooser::SetTactics(const std::vector<std::string>& names) {
    for (int f = 0; f < kForms; ++f) {
        fights_[f] = false;
        for (const std::string& n : settings_.tactics[f])
            fights_[f] = fights_[f] || std::find(names.begin(), names.end(), n) != names.end();
    }
}

void FormChooser::Reset() {
    current_ = goal_ = BotForm::None;
    flying_ = false;
    since_ = robotSince_ = nextLook_ = reachAt_ = 0;
    // Far in the past, so no sighting looks fresh and no truck rest is running; 0 would read as a
    // sighting made at the start of the scene.
    heavyAt_ = tankAt_ = truckRestUntil_ = -1e9;
}

bool FormChooser::Flying(const Scene& scene) const {
    const GameObject* button = scene.FindByPath(settings_.flightButton);
    return button && button->activeInHierarchy();
}

BotForm FormChooser::Shown(const Scene& scene) const {
    // The tiger shares the croc's panel: its own buttons (or the landing button) tell it apart.
    if (Flying(scene)) return BotForm::Tiger;
    // Highest form first, so when more than one panel is active the later form wins.
    for (int f = kForms - 1; f >= 0; --f) {
        const GameObject* panel = scene.FindByPath(settings_.panels[f]);
        if (panel && panel->activeInHierarchy()) return static_cast<BotForm>(f);
    }
    return BotForm::None;
}

// The order of the tests is the priority: a form nobody fights in is left at once, a tank cuts the
// minimum stay short, and the other reasons wait for that stay to pass.
BotForm FormChooser::Decide(const Situation& s) const {
    if (s.current == BotForm::None) return BotForm::None;
    const bool fly = s.outOfReach && HasTactics(BotForm::Tiger);
    if (s.current == BotForm::Tiger && s.flying) return BotForm::Tiger;  // nothing but landing leaves the air
    if (!HasTactics(s.current)) {
        // Never stay where nobody fights: into the air when nothing is within reach, on to the truck
        // if it fights, else back to the robot.
        if (s.current == BotForm::Croc && fly) return BotForm::Tiger;
        return s.current == BotForm::Croc && HasTactics(BotForm::Truck) ? BotForm::Truck : BotForm::Robot;
    }
    if (s.tankSeen && HasTactics(BotForm::Truck)) return BotForm::Truck;
    if (s.stayed < settings_.minStay) return s.current;
    if (s.current == BotForm::Tiger) {
        if (s.heavySeen && HasTactics(BotForm::Truck)) return BotForm::Truck;
        // On the ground the tiger stays while enemies are out of reach, and otherwise until
        // tigerStay has passed.
        return fly || s.stayed < settings_.tigerStay ? BotForm::Tiger : BotForm::Robot;
    }
    if (s.heavySeen && HasTactics(BotForm::Truck)) return BotForm::Truck;
    if (fly) return BotForm::Tiger;
    if (HasTactics(BotForm::Croc) && (s.nearest <= settings_.closeRange || s.variety)) return BotForm::Croc;
    return BotForm::Robot;
}

bool FormChooser::SeesHeavy(const Scene& scene, const BotView& view, bool* tank) const {
    *tank = false;
    bool seen = false;
    const Vec3 facing = view.Facing();
    const float cosCone = std::cos(settings_.heavyCone * kDeg2Rad);
    const SeenEnemy* nearest = view.Nearest();
    for (const auto& object : scene.Objects()) {
        const GameObject& o = *object;
        bool heavy = false;
        for (const std::string& tag : settings_.heavyTags) heavy = heavy || o.CompareTag(tag);
        // Matches the start of the name, so objects with a suffix after it count too.
        for (const std::string& name : settings_.heavyNames) heavy = heavy || o.name().rfind(name, 0) == 0;
        if (!heavy || o.IsPendingRemoval() || !o.activeInHierarchy()) continue;
        Vec3 offset = o.transform().position() - view.centre;
        offset.y = 0;
        const float distance = offset.Length();
        if (distance > settings_.heavyRange || !nearest) continue;
        // Almost on top of the player there is no direction to divide out, so the cone is not
        // asked for.
        if (distance >= 1e-3f && Dot(offset / distance, facing) < cosCone) continue;
        // Changing for one that another enemy stands before, or one behind buildings, loses the
        // time of two changes for nothing: the truck would drive at the other, or into the wall.
        Vec3 gap = offset - nearest->offset;
        gap.y = 0;
        // Only an object standing where the nearest marker is counts; `nearest` is known to be set
        // here.
        if (gap.Length() > settings_.markerMatch) continue;
        if (distance > settings_.closeRange) {
            const Vec3 dir = offset / distance;
            // The ray starts 1.5 units out and is 4 shorter than the distance: for an enemy at 20
            // it ends at 17.5, short of the enemy's middle, so that a hit means something stands
            // between.
            if (Physics::Raycast(view.centre + Vec3::Up() * 1.0f + dir * 1.5f, dir, distance - 4.0f, nullptr,
                                 kAllLayers, false)) {
                continue;
            }
        }
        seen = true;
        *tank = *tank || o.CompareTag(settings_.tankTag);
    }
    return seen;
}

// Judges the nearest enemy alone; inside closeRange it counts as in reach without a ray.
bool FormChooser::InReach(const BotView& view) const {
    const SeenEnemy* nearest = view.Nearest();
    if (!nearest || nearest->distance > settings_.reachRange) return false;
    if (nearest->distance <= settings_.closeRange) return true;
    // Buildings in between: not within reach until a way round them is found.
    const Vec3 dir = nearest->offset / nearest->distance;
    return !Physics::Raycast(view.centre + Vec3::Up() * 1.0f + dir * 1.5f, dir, nearest->distance - 4.0f, nullptr,
                             kAllLayers, false);
}

bool FormChooser::Step(const Scene& scene, const BotView& view, BotHands& hands) {
    const BotForm shown = Shown(scene);
    if (shown == BotForm::None || !view.mapShown) return false;
    const bool flying = shown == BotForm::Tiger && Flying(scene);
    // The tiger's stay counts from its landing.
    if (shown != current_ || (flying_ && !flying)) {
        current_ = shown;
        since_ = view.time;
        robotSince_ = view.time;
        reachAt_ = view.time;
    }
    flying_ = flying;
    // The walk over the scene's objects and the rays run only every lookEvery seconds; in between,
    // the stored times carry the answer.
    if (view.time >= nextLook_) {
        nextLook_ = view.time + settings_.lookEvery;
        bool tank = false;
        // A truck kept too long stops looking for heavies for truckRest seconds. Wiping both
        // sightings as well takes away Decide's reason to stay in it.
        if (shown == BotForm::Truck && view.time - since_ >= settings_.truckPatience) {
            truckRestUntil_ = view.time + settings_.truckRest;
        }
        if (view.time >= truckRestUntil_) {
            if (SeesHeavy(scene, view, &tank)) heavyAt_ = view.time;
            if (tank) tankAt_ = view.time;
        } else {
            heavyAt_ = tankAt_ = -1e9;
        }
        if (InReach(view)) reachAt_ = view.time;
    }
    const SeenEnemy* nearest = view.Nearest();
    // Variety builds up only as the robot with an enemy within varietyRange; a break in either
    // starts the count again.
    if (shown != BotForm::Robot || !nearest || nearest->distance > settings_.varietyRange) robotSince_ = view.time;

    BotForm wanted;
    // Decide is not asked again until the goal is shown, or the form passed through could turn the
    // change back halfway.
    if (goal_ != BotForm::None && goal_ != shown && HasTactics(goal_)) {
        wanted = goal_;  // passing through on the way
    } else {
        Situation s;
        s.current = shown;
        s.stayed = view.time - since_;
        // With no enemy the distance is huge, so it cannot pass for a close one.
        s.nearest = nearest ? nearest->distance : 1e9f;
        s.heavySeen = view.time - heavyAt_ <= settings_.heavyMemory;
        s.tankSeen = view.time - tankAt_ <= settings_.heavyMemory;
        s.variety = view.time - robotSince_ >= settings_.varietyAfter;
        s.outOfReach = view.time - reachAt_ >= settings_.reachPatience;
        s.flying = flying;
        wanted = Decide(s);
    }
    goal_ = wanted;
    if (wanted == shown || wanted == BotForm::None) return false;
    // An empty entry means no button leads that way, and play goes on in the present form.
    const std::string& button = settings_.change[Index(shown)][Index(wanted)];
    if (button.empty()) return false;
    // Let go first, as the change takes the old panel and its held buttons away. If the tap fails,
    // goal_ stays set and the next frame tries again.
    hands.ReleaseAll();
    if (!hands.Tap(scene, button)) return false;
    robotSince_ = view.time;
    return true;
}

}  // namespace ms
