/*
 * Plays a controller: holds the parameter values and, for each layer, the current state, its time
 * and its weight. Update steps the layers in order; each step may take one transition, advances
 * the clock, and sends the events it passes to the sink, with the root motion of layer 0 sent at
 * the end. SamplePose reads the same state and blends the layers into one pose per part. Handlers
 * run in the middle of a step and may set parameters or call Reset; after a Reset the rest of that
 * Update is abandoned.
 */
#include "platform/animation/AnimatorRuntime.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Diagnostic.h"

namespace ms {
namespace {

// A step spanning more loops than this (a huge dt on a short clip) fires the events of its last
// loops only, so one bad dt cannot stall the frame.
constexpr double kMaxLoopsPerStep = 1000;

// Turns each axis the short way round, as std::remainder brings the difference into -180 to 180.
// From 350 to 10 the difference -340 becomes 20, so t = 0.5 gives 360. The result is not wrapped
// back into one turn.
Vec3 LerpAngles(const Vec3& a, const Vec3& b, float t) {
    const auto one = [t](float from, float to) { return from + std::remainder(to - from, 360.0f) * t; };
    return {one(a.x, b.x), one(a.y, b.y), one(a.z, b.z)};
}

// CurrentStateName returns a reference, so its answer for a bad layer index must be a string that
// outlives the call.
const std::string kNoName;

}  // namespace

// The vectors get one entry per parameter or layer and are then indexed by the controller's own
// indices. Trigger counts start at 0 here and are not touched by Reset.
AnimatorRuntime::AnimatorRuntime(const AnimatorController& controller)
    : controller_(controller),
      values_(controller.Parameters().size()),
      triggerCounts_(controller.Parameters().size(), 0),
      layers_(controller.Layers().size()) {
    Reset();
}

// Turns a name into an index, or reports the problem and returns -1, which callers treat as "do
// nothing" or "return zero". With orTrigger set, a trigger is accepted in place of the requested
// type; GetBool uses this to read whether one is set.
int AnimatorRuntime::Lookup(std::string_view name, AnimatorParameterType type, const char* use,
                            bool orTrigger) const {
    const int index = controller_.FindParameter(name);
    if (index < 0) {
        Diagnose("Animator " + controller_.Name(),
                 "no parameter named \"" + std::string(name) + "\" (" + use + " ignored)");
        return -1;
    }
    const AnimatorParameterType actual = controller_.Parameters()[index].type;
    if (actual != type && !(orTrigger && actual == AnimatorParameterType::Trigger)) {
        Diagnose("Animator " + controller_.Name(), "parameter \"" + std::string(name) + "\" is a " +
                                                       AnimatorParameterTypeName(actual) + ", not a " +
                                                       AnimatorParameterTypeName(type) + " (" + use + " ignored)");
        return -1;
    }
    return index;
}

// Setting a trigger that is already set changes nothing for transitions, but the count rises with
// each call.
void AnimatorRuntime::SetTrigger(std::string_view name) {
    const int i = Lookup(name, AnimatorParameterType::Trigger, "SetTrigger");
    if (i < 0) return;
    values_[i].i = 1;
    ++triggerCounts_[i];
}

// Clears the pending trigger and leaves its count alone.
void AnimatorRuntime::ResetTrigger(std::string_view name) {
    const int i = Lookup(name, AnimatorParameterType::Trigger, "ResetTrigger");
    if (i >= 0) values_[i].i = 0;
}

void AnimatorRuntime::SetBool(std::string_view name, bool value) {
    const int i = Lookup(name, AnimatorParameterType::Bool, "SetBool");
    if (i >= 0) values_[i].i = value ? 1 : 0;
}

void AnimatorRuntime::SetFloat(std::string_view name, float value) {
    const int i = Lookup(name, AnimatorParameterType::Float, "SetFloat");
    if (i >= 0) values_[i].f = value;
}

void AnimatorRuntime::SetInteger(std::string_view name, int value) {
    const int i = Lookup(name, AnimatorParameterType::Int, "SetInteger");
    if (i >= 0) values_[i].i = value;
}

bool AnimatorRuntime::GetBool(std::string_view name) const {
    const int i = Lookup(name, AnimatorParameterType::Bool, "GetBool", true);
    return i >= 0 && values_[i].i != 0;
}

float AnimatorRuntime::GetFloat(std::string_view name) const {
    const int i = Lookup(name, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? values_[i].f : 0.0f;
}

int AnimatorRuntime::GetInteger(std::string_view name) const {
    const int i = Lookup(name, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? values_[i].i : 0;
}

int AnimatorRuntime::TriggerCount(std::string_view name) const {
    const int i = Lookup(name, AnimatorParameterType::Trigger, "TriggerCount");
    return i >= 0 ? triggerCounts_[i] : 0;
}

void AnimatorRuntime::SetLayerWeight(int layer, float weight) {
    MS_FAIL_COND(layer < 0 || layer >= LayerCount(), "Animator " + controller_.Name(),
                 "no layer " + std::to_string(layer) + " (SetLayerWeight ignored)");
    // NaN is handled apart because std::clamp would let it through. Other values are limited, so
    // 1.7 becomes 1.
    layers_[layer].weight = std::isnan(weight) ? 0.0f : std::clamp(weight, 0.0f, 1.0f);
}

float AnimatorRuntime::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < LayerCount() ? layers_[layer].weight : 0.0f;
}

const std::string& AnimatorRuntime::CurrentStateName(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return kNoName;
    return controller_.Layers()[layer].states[layers_[layer].state].name;
}

// The time is not wrapped at the end of a loop, so 2.5 means halfway through the third pass. A
// state without a clip uses a length of 1 second.
float AnimatorRuntime::NormalizedTime(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return 0.0f;
    return static_cast<float>(layers_[layer].time / Duration(layer));
}

// Restores parameter defaults, entry states and layer weights. Triggers end up unset. Events at
// time 0 of the entry states need a sink, so entryPending leaves them for the next Update.
void AnimatorRuntime::Reset() {
    const auto& parameters = controller_.Parameters();
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        values_[i].f = parameters[i].defaultFloat;
        values_[i].i = parameters[i].type == AnimatorParameterType::Int    ? parameters[i].defaultInt
                       : parameters[i].type == AnimatorParameterType::Bool ? (parameters[i].defaultBool ? 1 : 0)
                                                                           : 0;
    }
    const auto& layers = controller_.Layers();
    for (std::size_t i = 0; i < layers.size(); ++i)
        layers_[i] = LayerState{layers[i].entryState, 0.0, true, layers[i].defaultWeight};
    // Called from a handler, this tells Fire to stop the running step, which would otherwise go on
    // working with the state from before the reset.
    if (updating_) resetDuringUpdate_ = true;
}

void AnimatorRuntime::Update(float dt, AnimationEventSink& sink) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // steps.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    MS_FAIL_COND(updating_, "Animator " + controller_.Name(),
                 "Update called from one of its own event handlers (ignored)");
    // Cleared on every way out, so a throwing handler does not leave the runtime stuck.
    struct Running {
        AnimatorRuntime& self;
        explicit Running(AnimatorRuntime& r) : self(r) { self.updating_ = true; self.resetDuringUpdate_ = false; }
        ~Running() { self.updating_ = false; }
    } running(*this);

    RootMotion motion;
    // A false result means a handler called Reset. The remaining layers are skipped, and so is the
    // root motion gathered so far.
    for (int layer = 0; layer < LayerCount(); ++layer)
        if (!StepLayer(layer, dt, sink, motion)) return;
    if (motion.any && LayerCount() > 0) {
        const float weight = layers_[0].weight;
        if (weight > 0) sink.OnRootMotion(motion.position * weight, motion.yaw * weight);
    }
}

// Takes at most one transition per layer and Update. A transition ready at the start uses no time,
// so the new state gets the whole step; one reached through its exit time splits the step in two.
// Returns false once a handler has called Reset.
bool AnimatorRuntime::StepLayer(int layer, double dt, AnimationEventSink& sink, RootMotion& motion) {
    LayerState& current = layers_[layer];
    if (current.entryPending) {
        // Cleared before firing, because a Reset inside a handler sets it again for the next
        // Update.
        current.entryPending = false;
        if (const AnimationClip* clip = ClipOf(layer))
            for (const AnimationEvent& event : clip->events)
                if (event.time == 0 && !Fire(event, sink)) return false;
    }

    double remaining = dt;
    if (const AnimatorTransition* ready = ReadyTransition(layer)) {
        if (!Enter(layer, *ready, sink)) return false;
    } else if (const double rate = Rate(layer); rate > 0) {
        double crossTime = 0;
        if (const AnimatorTransition* crossing = FirstExitCrossing(layer, current.time + remaining * rate, crossTime)) {
            const double clipSeconds = crossTime - current.time;
            if (!Advance(layer, clipSeconds, sink, motion)) return false;
            // Converts clip time back into step time. With dt 0.5, rate 2 and an exit 0.6 clip
            // seconds ahead, reaching it takes 0.3 seconds and leaves 0.2 for the next state. The
            // max keeps rounding from making the rest negative.
            remaining = std::max(0.0, remaining - clipSeconds / rate);
            if (!Enter(layer, *crossing, sink)) return false;
        }
    }
    // Asked again because the state may have changed, and a handler may have set the speed
    // parameter.
    const double rate = Rate(layer);
    if (remaining > 0 && rate > 0) return Advance(layer, remaining * rate, sink, motion);
    return true;
}

bool AnimatorRuntime::Advance(int layer, double clipSeconds, AnimationEventSink& sink, RootMotion& motion) {
    LayerState& current = layers_[layer];
    const double from = current.time;
    const double to = from + clipSeconds;
    // Stored before any event fires, so a Reset from a handler is not overwritten afterwards, and
    // a handler that asks for the time sees the end of the step.
    current.time = to;
    const AnimationClip* clip = ClipOf(layer);
    if (!clip) return true;

    if (layer == 0 && clip->hasRootMotion) {
        const double played = clip->PlayedBetween(from, to);
        motion.position += clip->rootVelocity * static_cast<float>(played);
        motion.yaw += clip->rootYawSpeed * static_cast<float>(played);
        motion.any = true;
    }
    if (clip->events.empty()) return true;

    // Events fire in (from, to]; a looping clip repeats them at every multiple of its duration.
    if (!clip->loop) {
        // The open start keeps an event that lies exactly where two steps meet from firing twice.
        // Time runs on past the clip's end, so each event is passed once.
        for (const AnimationEvent& event : clip->events)
            if (event.time > from && event.time <= to && !Fire(event, sink)) return false;
        return true;
    }
    const double duration = clip->duration;
    // With duration 1 and an event at 0.25, a step from 0.9 to 2.3 covers loops 0 to 2: 0.25 is
    // already past, while 1.25 and 2.25 fire.
    const double lastLoop = std::floor(to / duration);
    const double firstLoop = std::max(std::floor(from / duration), lastLoop - kMaxLoopsPerStep);
    for (double loop = firstLoop; loop <= lastLoop; ++loop) {
        const double start = loop * duration;
        for (const AnimationEvent& event : clip->events) {
            const double at = start + event.time;
            if (at > from && at <= to && !Fire(event, sink)) return false;
        }
    }
    return true;
}

// Uses up the triggers the transition asked for, so layers stepped later in the same Update find
// them unset. Events at time 0 must fire here, since Advance leaves out the start of its range.
bool AnimatorRuntime::Enter(int layer, const AnimatorTransition& transition, AnimationEventSink& sink) {
    for (const AnimatorCondition& condition : transition.conditions)
        if (condition.op == AnimatorConditionOp::TriggerSet) values_[condition.parameter].i = 0;
    LayerState& current = layers_[layer];
    current.state = transition.toState;
    current.time = 0;
    current.entryPending = false;
    if (const AnimationClip* clip = ClipOf(layer))
        for (const AnimationEvent& event : clip->events)
            if (event.time == 0 && !Fire(event, sink)) return false;
    return true;
}

// False tells the caller to return at once without touching the layer again, because the handler
// has reset it.
bool AnimatorRuntime::Fire(const AnimationEvent& event, AnimationEventSink& sink) {
    sink.OnAnimationEvent(event.function, event.arg);
    return !resetDuringUpdate_;
}

// Any-state transitions are asked before the state's own, each in file order, and the first that
// qualifies wins. Without an exit time the conditions alone decide.
const AnimatorTransition* AnimatorRuntime::ReadyTransition(int layer) const {
    const AnimatorLayer& def = controller_.Layers()[layer];
    const double time = layers_[layer].time;
    const double duration = Duration(layer);
    const auto ready = [&](const AnimatorTransition& t) {
        return Allowed(layer, t) && (!t.hasExitTime || time >= t.exitTime * duration) && ConditionsHold(t);
    };
    for (const AnimatorTransition& t : def.anyStateTransitions)
        if (ready(t)) return &t;
    for (const AnimatorTransition& t : def.states[layers_[layer].state].transitions)
        if (ready(t)) return &t;
    return nullptr;
}

// Finds the earliest exit time after the current time and up to toTime, in clip seconds. Exit
// times already reached were handled by ReadyTransition. crossTime is meaningful only when the
// result is not null.
const AnimatorTransition* AnimatorRuntime::FirstExitCrossing(int layer, double toTime, double& crossTime) const {
    const AnimatorLayer& def = controller_.Layers()[layer];
    const double time = layers_[layer].time;
    const double duration = Duration(layer);
    const AnimatorTransition* best = nullptr;
    crossTime = std::numeric_limits<double>::infinity();
    const auto consider = [&](const AnimatorTransition& t) {
        if (!t.hasExitTime) return;
        const double at = t.exitTime * duration;
        // Strictly earlier only: on a tie the one checked first (any-state, then file order) wins.
        if (at > time && at <= toTime && at < crossTime && Allowed(layer, t) && ConditionsHold(t)) {
            best = &t;
            crossTime = at;
        }
    };
    for (const AnimatorTransition& t : def.anyStateTransitions) consider(t);
    for (const AnimatorTransition& t : def.states[layers_[layer].state].transitions) consider(t);
    return best;
}

// True only if each condition holds, so an empty list is true. It only looks at triggers; Enter
// clears them once the transition is really taken.
bool AnimatorRuntime::ConditionsHold(const AnimatorTransition& transition) const {
    const auto& parameters = controller_.Parameters();
    for (const AnimatorCondition& c : transition.conditions) {
        const Value& v = values_[c.parameter];
        const bool isFloat = parameters[c.parameter].type == AnimatorParameterType::Float;
        bool holds = false;
        switch (c.op) {
            case AnimatorConditionOp::True: holds = v.i != 0; break;
            case AnimatorConditionOp::False: holds = v.i == 0; break;
            case AnimatorConditionOp::Greater: holds = isFloat ? v.f > c.floatValue : v.i > c.intValue; break;
            case AnimatorConditionOp::Less: holds = isFloat ? v.f < c.floatValue : v.i < c.intValue; break;
            case AnimatorConditionOp::Equals: holds = v.i == c.intValue; break;
            case AnimatorConditionOp::NotEquals: holds = v.i != c.intValue; break;
            case AnimatorConditionOp::TriggerSet: holds = v.i != 0; break;
        }
        if (!holds) return false;
    }
    return true;
}

bool AnimatorRuntime::Allowed(int layer, const AnimatorTransition& transition) const {
    // Only any-state transitions can forbid restarting the current state; that flag is true otherwise.
    return transition.canTransitionToSelf || transition.toState != layers_[layer].state;
}

// Clip seconds per second of dt: speed 1.5 with a parameter of 2 gives 3. A negative, NaN or
// infinite product becomes 0, so the state stands still and time never runs backwards.
double AnimatorRuntime::Rate(int layer) const {
    const AnimatorState& state = controller_.Layers()[layer].states[layers_[layer].state];
    double rate = state.speed;
    if (state.speedParameter >= 0) rate *= values_[state.speedParameter].f;
    return rate > 0 && std::isfinite(rate) ? rate : 0.0;
}

const AnimationClip* AnimatorRuntime::ClipOf(int layer) const {
    const int clip = controller_.Layers()[layer].states[layers_[layer].state].clip;
    return clip >= 0 ? &controller_.Clips()[clip] : nullptr;
}

// The 1.0 for a state without a clip keeps divisions valid and lets its exit times count in
// seconds.
double AnimatorRuntime::Duration(int layer) const {
    const AnimationClip* clip = ClipOf(layer);
    return clip ? clip->duration : 1.0;
}

// Layers are blended in order over one slot per part. For each channel the first layer that drives
// it writes its value in full, whatever its weight, because there is nothing beneath to blend
// with; later layers move the value by their weight. A rotation of 350 followed by 10 at weight
// 0.25 gives 355.
void AnimatorRuntime::SamplePose(std::vector<PartPose>& out) const {
    const auto& parts = controller_.Parts();
    // Until the final erase, the slots match the controller's part list, so a track's partIndex
    // can be used directly.
    out.assign(parts.size(), PartPose{});
    for (std::size_t i = 0; i < parts.size(); ++i) out[i].part = parts[i];
    for (int layer = 0; layer < LayerCount(); ++layer) {
        const float weight = layers_[layer].weight;
        const AnimationClip* clip = ClipOf(layer);
        if (!(weight > 0) || !clip || clip->tracks.empty()) continue;
        const float clipTime = clip->ClipTime(layers_[layer].time);
        for (const PoseTrack& track : clip->tracks) {
            Vec3 position, rotation, scale;
            track.Sample(clipTime, position, rotation, scale);
            PartPose& pose = out[track.partIndex];
            if (track.hasPosition) {
                pose.localPosition = pose.hasPosition ? Lerp(pose.localPosition, position, weight) : position;
                pose.hasPosition = true;
            }
            if (track.hasRotation) {
                pose.localEulerDegrees =
                    pose.hasRotation ? LerpAngles(pose.localEulerDegrees, rotation, weight) : rotation;
                pose.hasRotation = true;
            }
            if (track.hasScale) {
                pose.localScale = pose.hasScale ? Lerp(pose.localScale, scale, weight) : scale;
                pose.hasScale = true;
            }
        }
    }
    // Must come last, as removing untouched parts shifts the slots. Callers have to identify a
    // pose by its part name, not by its position.
    std::erase_if(out, [](const PartPose& p) { return !p.hasPosition && !p.hasRotation && !p.hasScale; });
}

}  // namespace ms
