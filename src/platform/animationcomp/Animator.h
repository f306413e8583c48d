#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorRuntime.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/scene/AnimatorControllerAsset.h"

namespace ms {

class AnimationSystem;
class Transform;

// Plays an animator controller on its object. The AnimationSystem advances it once per frame in the
// animation phase by the scaled frame time, so a time scale of 0 holds its states and events.
//
// What one update produces goes to the object:
// - a clip event calls the operation of that name on every live component of the object that
//   registers one (with the event's argument when the operation takes one, else without);
// - root motion goes to every live component's OnAnimatorMove as a world-space displacement and a
//   turn about Y; when no component of the object overrides that hook and `applyRootMotion` is set,
//   the Transform moves itself (through an enabled CharacterController on the object, if any);
// - tracked parts ("Body/ArmL") get their sampled local position and rotation.
//
// Each enable (of the component or its object) starts the controller over from its entry states
// with default parameters; trigger counts stay for the life of the component. Changing `controller`
// starts a fresh run of the new one.
class Animator : public Component {
    MS_COMPONENT(Animator, Component)
public:
    static void Bind(TypeBuilder<Animator>& t);

    Animator();
    ~Animator() override;

    AssetRef<AnimatorControllerAsset> controller;
    bool applyRootMotion = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Parameters by name. Without a controller they do nothing and read false / 0; unknown names are
    // engine diagnostics of the run state (written once, then counted).
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    bool GetBool(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    int TriggerCount(std::string_view name) const;

    int LayerCount() const;
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;
    // Empty without a controller or for a layer out of range.
    std::string CurrentStateName(int layer) const;

    // Parameters by name (bool, float or int; a trigger reads whether it is set and takes a bool),
    // "layerWeight[N]" (float) and "triggers.NAME" (read only: how often NAME was set).
    bool GetDynamic(std::string_view name, Arg& out) const override;
    bool SetDynamic(std::string_view name, const Arg& value) override;

    // One step of the run state and everything it produces; called by the AnimationSystem.
    void Tick(float deltaTime);

    // The run state for the current controller; null without one.
    const AnimatorRuntime* Runtime() const { return EnsureRuntime(); }

private:
    friend class AnimationSystem;
    class Relay;

    // Remakes the run state when the controller changed (not while it is updating).
    AnimatorRuntime* EnsureRuntime() const;
    void DispatchEvent(std::string_view function, const AnimationEventArg& arg);
    void DeliverRootMotion(const Vec3& localDelta, float deltaYaw, bool hasMotion);
    void ApplyPose();
    Transform* Part(std::size_t index, const std::string& path);
    // The registered operation wrappers (operations take std::string).
    void SetTriggerOp(const std::string& name) { SetTrigger(name); }
    void ResetTriggerOp(const std::string& name) { ResetTrigger(name); }

    mutable std::unique_ptr<AnimatorRuntime> runtime_;
    mutable const AnimatorController* runtimeController_ = nullptr;
    bool ticking_ = false;
    AnimationSystem* system_ = nullptr;
    int systemSlot_ = -1;
    std::vector<PartPose> poses_;
    mutable std::vector<Ref<Transform>> parts_;  // by index into the controller's Parts()
    // The turn last set on each part, as angles and as what they made: a part still holding it
    // needs no new one (turning angles into a rotation costs, and each set marks the part moved).
    struct AppliedTurn {
        Vec3 euler;
        Quat rotation;
        bool set = false;
    };
    mutable std::vector<AppliedTurn> turns_;  // by part index, as parts_
    std::vector<Component*> scratch_;
};

}  // namespace ms
