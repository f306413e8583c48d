#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationEventSink.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Math.h"

namespace ms {

// The local pose of one tracked child part; a channel no playing clip drives is left alone.
struct PartPose {
    std::string_view part;  // path below the animated object, owned by the controller
    bool hasPosition = false;
    Vec3 localPosition;
    bool hasRotation = false;
    Vec3 localEulerDegrees;
    bool hasScale = false;
    Vec3 localScale;
};

// One object's animator: parameter values, and the current state and time of every layer of a
// controller. The controller must outlive it.
//
// Update advances each layer by dt times the state's speed. Transitions are checked any-state
// first, then the current state's, in file order; at most one is taken per layer per Update, at
// once, and the rest of the step plays in the new state. Taking a transition consumes the triggers
// it tests; a trigger no transition takes stays set until ResetTrigger. Clip events fire when the
// clip time passes them, events at 0 when a state is entered, on every loop of a looping clip.
// Root motion comes from layer 0 only, scaled by its weight.
class AnimatorRuntime {
public:
    explicit AnimatorRuntime(const AnimatorController& controller);

    const AnimatorController& Controller() const { return controller_; }

    // By parameter name. An unknown name, or one of another type, is an engine diagnostic (written
    // once, then counted) and otherwise ignored; getters then return false / 0. GetBool also reads whether a trigger is set.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    bool GetBool(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    // Times SetTrigger was called for this trigger since the runtime was made; Reset keeps it.
    int TriggerCount(std::string_view name) const;

    int LayerCount() const { return static_cast<int>(layers_.size()); }
    // Clamped to 0..1. Weights blend poses and root motion; events of a weight-0 layer still fire.
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;
    // Empty / 0 for a layer index out of range.
    const std::string& CurrentStateName(int layer) const;
    // Clip-lengths played since entering the current state (1.5 = half way through the second loop).
    float NormalizedTime(int layer) const;

    // dt <= 0 changes nothing and fires nothing.
    void Update(float dt, AnimationEventSink& sink);
    // Every layer back to its entry state at time 0, parameters and layer weights to their
    // defaults, triggers cleared. Trigger counts are kept.
    void Reset();

    // Fills `out` with every part some current state tracks, in AnimatorController::Parts() order.
    // Layers with weight > 0 are applied in order: a layer's channel blends from what the layers
    // below gave toward its own by its weight (angles the short way round), or sets the channel
    // outright when no layer below drives it.
    void SamplePose(std::vector<PartPose>& out) const;

private:
    struct Value {
        float f = 0;
        int i = 0;  // ints, bools and triggers
    };
    struct LayerState {
        int state = 0;
        double time = 0;  // clip seconds since the state was entered
        bool entryPending = true;  // the entry state's events at 0 fire on the first step
        float weight = 1;
    };
    struct RootMotion {
        Vec3 position;
        float yaw = 0;
        bool any = false;
    };

    // The parameter's index, or -1 (logged once) when absent or of another type.
    int Lookup(std::string_view name, AnimatorParameterType type, const char* use, bool orTrigger = false) const;

    // Each returns false when a handler reset the runtime and the Update must stop.
    bool StepLayer(int layer, double dt, AnimationEventSink& sink, RootMotion& motion);
    bool Advance(int layer, double clipSeconds, AnimationEventSink& sink, RootMotion& motion);
    bool Enter(int layer, const AnimatorTransition& transition, AnimationEventSink& sink);
    bool Fire(const AnimationEvent& event, AnimationEventSink& sink);

    const AnimatorTransition* ReadyTransition(int layer) const;
    const AnimatorTransition* FirstExitCrossing(int layer, double toTime, double& crossTime) const;
    bool ConditionsHold(const AnimatorTransition& transition) const;
    bool Allowed(int layer, const AnimatorTransition& transition) const;
    double Rate(int layer) const;  // clip seconds per second
    const AnimationClip* ClipOf(int layer) const;
    double Duration(int layer) const;

    const AnimatorController& controller_;
    std::vector<Value> values_;
    std::vector<int> triggerCounts_;
    std::vector<LayerState> layers_;
    bool updating_ = false;
    bool resetDuringUpdate_ = false;  // set by a handler's Reset: the rest of that Update is dropped
};

}  // namespace ms
