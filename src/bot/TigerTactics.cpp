/*
 * Plays the tiger by pressing on-screen buttons and setting stick axes, one step per call of Act.
 * Each step first feeds both memories from the view, then checks whether the mode has changed,
 * then runs either Ground or Flight. Both modes share the headway and back-off fields with
 * different meanings, so a change of mode has to reset them before either runs. Buttons and inputs
 * stay down between steps, and LetGo is what lifts them when a mode ends.
 */
#include "bot/TigerTactics.h"

#include <algorithm>
#include <cmath>

#include "bot/BotHands.h"
#include "bot/BotView.h"
#include "bot/Perception.h"
#include "bot/Steering.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/physicscomp/Physics.h"
#include "platform/ui/Button.h"

namespace ms {
namespace {

// Yaw is measured from +z toward +x, so a vector along +x gives 90 degrees.
float YawOf(const Vec3& v) { return std::atan2(v.x, v.z) * kRad2Deg; }
// Folds a difference of angles into the half turn either side of zero: 350 becomes -10, so the
// stick takes the short way round.
float Signed(float degrees) { return WrapDegrees(degrees + 180.0f) - 180.0f; }

bool Shown(const Scene& scene, const std::string& path) {
    const GameObject* o = scene.FindByPath(path);
    return o && o->activeInHierarchy() && !o->IsPendingRemoval();
}

}  // namespace

// Can be called every step with the wanted state, since a button that is already down is left
// alone. One that was lifted by something else is looked up and pressed again, and when no
// pressable button is found nothing is held and the next call tries anew.
void TigerTactics::Held::Set(const Scene& scene, const std::string& path, bool held) {
    Button* pressed = button.Get();
    if (held) {
        if (pressed && pressed->IsPressed()) return;
        button = nullptr;
        if (Button* b = Perception::PressableButton(scene, path)) {
            b->Press();
            button = b;
        }
    } else if (pressed) {
        if (pressed->IsPressed()) pressed->Release();
        button = nullptr;
    }
}

// The panel alone is not enough: either the ground buttons or the landing button must be up on it
// too, which covers both modes.
bool TigerTactics::InCharge(const Scene& scene) const {
    return Shown(scene, settings_.panel) &&
           (Shown(scene, Path(settings_.groundButtons)) || Shown(scene, Path(settings_.land)));
}

bool TigerTactics::Flying(const Scene& scene) const { return Shown(scene, Path(settings_.land)); }

// Lifts only the inputs whose flags say they were put down here, but centres both axes regardless,
// because Drive and Flight leave the stick wherever they last set it.
void TigerTactics::LetGo() {
    for (Held& g : guns_) {
        if (Button* b = g.button.Get(); b && b->IsPressed()) b->Release();
        g.button = nullptr;
    }
    if (rise_) Input::SetButton(settings_.riseInput, false);
    if (fall_) Input::SetButton(settings_.fallInput, false);
    if (flightMissile_) Input::SetButton(settings_.flightMissileInput, false);
    rise_ = fall_ = flightMissile_ = false;
    Input::SetAxis("Horizontal", 0);
    Input::SetAxis("Vertical", 0);
}

void TigerTactics::Reset() {
    LetGo();
    sites_.Clear();
    areas_.Clear();
    // A negative time makes the next Act take the mode as new, which fills in the clocks and
    // positions not set here.
    modeSince_ = -1;
    nextTapAt_ = nextPunchAt_ = nextLeapAt_ = nextMissileAt_ = nextTakeOffAt_ = 0;
    checkTime_ = backOffUntil_ = -1;
    descending_ = false;
}

void TigerTactics::Act(TacticsContext& c) {
    sites_.Observe(c.view);
    areas_.Observe(c.view);
    const bool flying = Flying(c.scene);
    if (modeSince_ < 0 || flying != wasFlying_) {
        // Taking off or landing: what the other mode held is let go, and its plans start afresh.
        LetGo();
        wasFlying_ = flying;
        // The patience clocks start at the change of mode; left at old values they could send the
        // tiger up again as soon as the landing pause ends.
        modeSince_ = reachableAt_ = enemySeenAt_ = c.view.time;
        checkTime_ = backOffUntil_ = -1;
        descending_ = false;
        home_ = stallAt_ = c.view.centre;
        stallFrom_ = c.view.time;
        lastForward_ = false;
    }
    if (flying) Flight(c);
    else Ground(c);
}

bool TigerTactics::TapEvery(TacticsContext& c, const std::string& button, double& nextAt, float pause) {
    // The pause starts only after a tap that went through, so a refused one is tried again on the
    // next step.
    if (c.view.time < nextAt || !c.hands.Tap(c.scene, Path(button))) return false;
    nextAt = c.view.time + pause;
    return true;
}

void TigerTactics::HoldInput(const Scene& scene, const std::string& button, const std::string& input, bool held,
                             bool& state) {
    // A finger can only rest on an area that is shown.
    held = held && Shown(scene, Path(button));
    // The input is touched only on a change, and a button area that disappears while held counts
    // as a change to released. The caller keeps one state flag for each input.
    if (held != state) Input::SetButton(input, held);
    state = held;
}

bool TigerTactics::Ahead(TacticsContext& c, float height, float length) const {
    const Vec3 dir = c.view.Facing();
    // The ray starts bodyReach out from the centre, so a length of 22 with a reach of 2.2 finds
    // walls up to 24.2 away.
    return Physics::Raycast(c.view.centre + Vec3::Up() * height + dir * settings_.bodyReach, dir, length, nullptr,
                            kAllLayers, false);
}

// Drops a small sphere rather than a thin ray. When nothing is hit, y is left untouched, and
// Flight relies on this by filling in a default beforehand.
bool TigerTactics::GroundBelow(const TacticsContext& c, float* y) const {
    ColliderHit hit;
    if (!Physics::SphereCast(c.view.centre + Vec3::Up() * 0.3f, 0.2f, Vec3{0, -1, 0}, 500.0f, &hit, kAllLayers, false,
                             false)) {
        return false;
    }
    *y = c.view.centre.y + 0.3f - hit.distance - 0.2f;
    return true;
}

bool TigerTactics::InSight(TacticsContext& c, const SeenEnemy& enemy) const {
    // This close, the enemy counts as seen without a ray, which also keeps a zero distance out of
    // the division below.
    if (enemy.distance <= 3.0f) return true;
    const Vec3 dir = enemy.offset / enemy.distance;
    // The ray starts 1.5 out and ends 2.5 short, so that the enemy's own body does not hide it: at
    // a distance of 20 it asks for 16.
    return !c.steering.Blocked(c.view.centre + dir * 1.5f, dir, enemy.distance - 1.5f - 2.5f);
}

// A zero direction, which Steering returns when every heading is blocked, leaves the stick
// centred. An active back-off overrides whatever direction is given.
void TigerTactics::Drive(TacticsContext& c, const Vec3& direction, bool run) {
    float h = 0, v = 0;
    if (c.view.time < backOffUntil_) {
        v = -1.0f;  // backing off a wall, turning as it goes
        h = 1.0f;
    } else if (direction.SqrLength() > 1e-8f) {
        const float error = Signed(YawOf(direction) - c.view.facingYaw);
        // At the default gain of 1/25, an error of 10 degrees gives 0.4 and anything from 25
        // degrees up gives full lock.
        h = std::clamp(error * settings_.turnGain, -1.0f, 1.0f);
        if (run) {
            const float off = std::fabs(error);
            if (off > 60.0f) {
                v = 0.0f;  // turn on the spot first
            } else if (off > 15.0f) {
                v = 0.6f;  // a full turn with the stick hard over only goes at a crawl past 0.6 forward
            } else {
                v = 1.0f;
                h = std::clamp(h, -0.4f, 0.4f);
            }
        }
    }
    // Headway while running: none means a wall or a kerb is in the way.
    if (v > 0.5f) {
        if (checkTime_ < 0) {
            checkFrom_ = c.view.centre;
            checkTime_ = c.view.time;
        } else if (c.view.time - checkTime_ >= settings_.stuckWindow) {
            Vec3 moved = c.view.centre - checkFrom_;
            moved.y = 0;
            // Too little ground covered in the window starts a back-off, which the next calls
            // carry out at the top of this method.
            if (moved.Length() < settings_.stuckDistance) backOffUntil_ = c.view.time + settings_.backOffSeconds;
            checkTime_ = -1;
        }
    } else if (c.view.time >= backOffUntil_) {
        // Standing or turning on the spot drops the running window, so time spent without driving
        // is not mistaken for being stuck.
        checkTime_ = -1;
    }
    Input::SetAxis("Horizontal", h);
    Input::SetAxis("Vertical", v);
}

// Decides in order: take off if nothing has been in reach for long enough, then move, then shoot,
// punch and leap. A take-off that goes through ends the step, so nothing is pressed after it.
void TigerTactics::Ground(TacticsContext& c) {
    const BotView& view = c.view;
    const SeenEnemy* target = view.Nearest();
    const bool sight = target && InSight(c, *target);
    if (target) enemySeenAt_ = view.time;
    // Within 12 units an enemy counts as in reach even when hidden, since it is near enough to
    // walk round to.
    if (target && target->distance <= settings_.reachRange && (sight || target->distance <= 12.0f)) {
        reachableAt_ = view.time;
    }
    const bool settled = view.time - modeSince_ >= settings_.landedPause;
    // Two clocks apply: with an enemy on the map it is the time since one was in reach, with none
    // it is the time since one was seen.
    const bool outOfReach = target ? view.time - reachableAt_ >= settings_.reachPatience
                                   : view.time - enemySeenAt_ >= settings_.searchPatience;
    if (settled && outOfReach && view.time >= nextTakeOffAt_) {
        // The guns and stick are released before the tap, so that none stays held into the flight.
        LetGo();
        if (c.hands.Tap(c.scene, Path(settings_.takeOff))) return;
        nextTakeOffAt_ = view.time + 1.0;
    }

    bool shoot = false;
    if (target) {
        if (sight && target->distance <= settings_.standRange) {
            Drive(c, target->offset, false);
        } else {
            // The probe ends a unit short of the enemy, otherwise the enemy itself would turn the
            // tiger aside.
            Drive(c, c.steering.Choose(view.centre, target->offset, target->distance - 1.0f), true);
        }
        // The cone is the angle the target's half width fills: 1.2 at 10 units is about 6.8
        // degrees, while at 5 units 13.5 is capped to 8.
        const float cone = std::clamp(std::atan2(settings_.aimRadius, std::max(target->distance, 0.1f)) * kRad2Deg,
                                      1.5f, settings_.maxCone);
        shoot = sight && target->distance <= settings_.fireRange && std::fabs(target->bearing) <= cone;
    } else {
        Vec3 place, unseen;
        double seconds = 0;
        Vec3 wanted = view.Facing();
        // Remembered sites come first; the area memory is asked only when there are none, and with
        // neither the tiger keeps its heading.
        if (sites_.Next(view, place, seconds) || areas_.Next(view, place)) wanted = place - view.centre;
        wanted.y = 0;
        Drive(c, c.steering.Choose(view.centre, wanted, INFINITY), true);
    }
    // Both guns together: letting go of either stops both.
    for (int i = 0; i < 2; ++i) guns_[i].Set(c.scene, Path(settings_.guns[i]), shoot);
    if (!target) return;
    if (shoot) TapEvery(c, settings_.missile, nextTapAt_, settings_.tapPause);
    // The tap stands last in the test, so the paws swap only after a punch that was really
    // pressed.
    if (target->distance <= settings_.punchRange && std::fabs(target->bearing) <= 35.0f &&
        TapEvery(c, settings_.punches[nextPaw_], nextPunchAt_, settings_.punchPause)) {
        nextPaw_ = 1 - nextPaw_;
    }
    // The leap carries it far along its facing, straight through what stands there: only into open street.
    if (sight && target->distance >= settings_.leapMin && target->distance <= settings_.leapMax &&
        std::fabs(target->bearing) <= 3.0f && view.time >= nextLeapAt_ && !Ahead(c, 1.0f, settings_.leapClear)) {
        TapEvery(c, settings_.leap, nextLeapAt_, settings_.leapPause);
    }
}

void TigerTactics::Flight(TacticsContext& c) {
    const BotView& view = c.view;
    const SeenEnemy* target = view.Nearest();
    // With no ground found, this default makes the altitude equal landAltitude, which is below the
    // default cruise height, so the tiger climbs while it heads home.
    float groundY = view.centre.y - settings_.landAltitude;
    const bool ground = GroundBelow(c, &groundY);
    // Where to: the nearest enemy, else where one is likeliest, else on ahead.
    Vec3 toward = view.Facing() * 50.0f;
    if (target) {
        toward = target->offset;
    } else {
        Vec3 place;
        double seconds = 0;
        if (sites_.Next(view, place, seconds)) {
            toward = place - view.centre;
        } else if (areas_.Next(view, place)) {
            // Past the district's edge there is nothing to look for: such cells count as seen.
            if (!Physics::Raycast(Vec3{place.x, 200.0f, place.z}, Vec3{0, -1, 0}, 400.0f, nullptr, kAllLayers, false)) {
                areas_.MarkSeen(place);
            }
            toward = place - view.centre;
        }
        toward.y = 0;
    }
    if (!ground) {
        toward = home_ - view.centre;  // off the edge of the district: back where it came from
        toward.y = 0;
    }
    const float distance = toward.Length();
    const float error = distance > 1e-3f ? Signed(YawOf(toward) - view.facingYaw) : 0.0f;

    const float altitude = view.centre.y - groundY;
    const bool street = ground && groundY < settings_.streetHeight;

    // Headway over a long window: a flight that gets nowhere comes down.
    if (checkTime_ < 0) {
        checkFrom_ = view.centre;
        checkTime_ = view.time;
    } else if (view.time - checkTime_ >= settings_.headwayWindow) {
        Vec3 moved = view.centre - checkFrom_;
        moved.y = 0;
        // Hovering near the enemy is not lost headway. Once set, descending_ stays set until the
        // mode changes or Reset is called.
        if (moved.Length() < settings_.headwayDistance && !(target && target->distance <= settings_.landRange)) {
            descending_ = true;
        }
        checkFrom_ = view.centre;
        checkTime_ = view.time;
    }
    if (view.time - modeSince_ >= settings_.flightPatience) descending_ = true;
    // Caught on something the rays ahead pass by (a lamp, a tree, a corner): climb off it.
    if (view.time - stallFrom_ >= settings_.stuckWindow) {
        Vec3 moved = view.centre - stallAt_;
        moved.y = 0;
        // In the air backOffUntil_ means climbing, not reversing. Only a step that asked for real
        // forward speed counts, so slow turns do not trigger it.
        if (lastForward_ && moved.Length() < settings_.stuckDistance) backOffUntil_ = view.time + settings_.backOffSeconds;
        stallAt_ = view.centre;
        stallFrom_ = view.time;
    }

    const bool near = target && target->distance <= settings_.landRange;
    // Two heights are probed, so both a low obstacle and one at body height are noticed.
    const bool blocked = Ahead(c, 0.3f, settings_.probeAhead) || Ahead(c, 2.1f, settings_.probeAhead);
    float h = std::clamp(error / 30.0f, -1.0f, 1.0f);
    float v = 0;
    bool rise = false, fall = false;
    if (near || descending_) {
        if (street) {
            fall = true;
            // Creeps forward only while the enemy is over 6 units off and roughly ahead; otherwise
            // it sinks straight down.
            v = near && target->distance > 6.0f && std::fabs(error) < 45.0f ? 0.3f : 0.0f;
            if (altitude <= settings_.landAltitude && c.hands.Tap(c.scene, Path(settings_.land))) {
                LetGo();
                return;
            }
        } else {
            // Over a roof (or nothing found): on toward the enemy, or ahead, to find a street.
            if (!near) h = 0;
            v = blocked ? 0.0f : 0.6f;
            rise = blocked;
            fall = !blocked;
        }
    } else {
        // While cruising nothing presses fall, so height gained over an obstacle is kept until the
        // descent.
        rise = blocked || altitude < settings_.cruiseAbove || view.time < backOffUntil_;
        v = blocked ? 0.0f : (std::fabs(error) > 45.0f ? 0.2f : 1.0f);
    }
    lastForward_ = v > 0.5f;
    Input::SetAxis("Horizontal", h);
    Input::SetAxis("Vertical", v);
    HoldInput(c.scene, settings_.riseButton, settings_.riseInput, rise, rise_);
    HoldInput(c.scene, settings_.fallButton, settings_.fallInput, fall && !rise, fall_);

    // The flight missile leaves a little nose down: fired when that line comes down at the enemy.
    bool press = false;
    if (target && std::fabs(target->bearing) <= 4.0f && !flightMissile_ && view.time >= nextMissileAt_) {
        // Height is taken down to 1 unit above zero: from a centre at 10 the drop is 9.6, which at
        // 8 degrees reaches about 68, so enemies from about 60 to 76 away are fired at.
        const float drop = view.centre.y + settings_.muzzleDrop - 1.0f;
        const float reach = drop / std::tan(settings_.muzzlePitch * kDeg2Rad);
        if (std::fabs(reach - target->distance) <= settings_.missileTolerance) {
            press = true;
            nextMissileAt_ = view.time + 1.0;
        }
    }
    // A tap: down one frame, up the next, so every shot is a fresh press.
    HoldInput(c.scene, settings_.flightMissileButton, settings_.flightMissileInput, press, flightMissile_);
}

}  // namespace ms
