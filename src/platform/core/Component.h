#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/TypeInfo.h"

namespace ms {

class GameObject;
class Transform;
class Sequence;
template <class T> class TypeBuilder;

// Declares a component class's type identity. Every component class starts with it:
//     class Timer : public Component { MS_COMPONENT(Timer, Component) ... };
// and defines `static void Bind(TypeBuilder<Timer>& t)` listing its fields and operations.
// (kRefTypeName is maybe_unused: clang warns about it in classes of unnamed namespaces.)
#define MS_COMPONENT(Class, BaseClass)                                                   \
public:                                                                                  \
    using Super = BaseClass;                                                             \
    [[maybe_unused]] static constexpr const char* kRefTypeName = #Class;                 \
    static ::ms::TypeInfo& StaticType() {                                                \
        static ::ms::TypeInfo info(#Class, &BaseClass::StaticType());                    \
        return info;                                                                     \
    }                                                                                    \
    const ::ms::TypeInfo& Type() const override { return StaticType(); }                 \
                                                                                         \
private:

// What a contact callback is told about the other side. `collider` is the touched collider and
// `gameObject` its object; `hitObject` is the object that owns the physics body of the touched
// collider, or the collider's own object when it has no body.
struct Contact {
    Ref<Component> collider;
    Ref<GameObject> gameObject;
    Ref<GameObject> hitObject;
    Vec3 point;
    Vec3 normal;
    Vec3 relativeVelocity;
};

// Base of every behaviour attached to a scene object. The engine calls the hooks at fixed moments of
// the frame (see Engine::Frame); none of them is called for a disabled component, except that delayed
// calls by name still run (they are only cancelled by removal).
class Component : public Object {
public:
    static constexpr const char* kRefTypeName = "Component";
    static TypeInfo& StaticType();
    virtual const TypeInfo& Type() const { return StaticType(); }

    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return *transform_; }
    const std::string& name() const;
    bool CompareTag(std::string_view tag) const;

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy: the hooks run.
    bool IsActiveAndEnabled() const;

    // Lookups, as on the object.
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Runs the operation registered under `method` after `seconds` of game time. It still runs when
    // this component was disabled or its object deactivated meanwhile; removal cancels it.
    void Invoke(std::string_view method, float seconds);
    void Invoke(std::string_view method, float seconds, const Arg& arg);
    // Starts a timed sequence owned by this component; it runs at once up to its first wait.
    void StartSequence(Sequence sequence, const char* name = "sequence");
    // Ends every timed sequence of this component (pending delayed calls stay).
    void StopAllSequences();
    std::size_t RunningSequenceCount() const;

    std::string DebugName() const override;

    // Hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Contact&) {}
    virtual void OnCollisionStay(const Contact&) {}
    virtual void OnCollisionExit(const Contact&) {}
    virtual void OnTriggerEnter(const Contact&) {}
    virtual void OnTriggerStay(const Contact&) {}
    virtual void OnTriggerExit(const Contact&) {}
    virtual void OnAnimatorMove(const Vec3& /*deltaPosition*/, float /*deltaYawDegrees*/) {}

    // Named values beyond the registered fields, for test scripts: an animator's parameters by their
    // names, "layerWeight[1]", "triggers.Stomp" ... False when there is no such value.
    virtual bool GetDynamic(std::string_view /*name*/, Arg& /*out*/) const { return false; }
    virtual bool SetDynamic(std::string_view /*name*/, const Arg& /*value*/) { return false; }

    // Subsystem components (colliders, renderers, agents ...) hear about activation changes of their
    // object through OnEnable/OnDisable like any other component.

private:
    friend class GameObject;
    friend class Scene;
    friend class Scheduler;

    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;  // the object's, kept here: every system reads it every step
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;            // receiving hooks (enabled and active in the hierarchy)
    bool pendingRemoval_ = false;
    std::int32_t listSlot_[3] = {-1, -1, -1};  // index in the scene's per-hook lists
    std::vector<std::uint32_t> sequences_;     // scheduler slots of running sequences
};

}  // namespace ms
