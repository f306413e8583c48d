/*
 * Carries out what a component can ask of the engine: switching itself on or off, delayed calls by
 * name, and timed sequences. Each request is checked here against the component's state or
 * registered operations, then handed to its scene or the current scheduler.
 */
#include "platform/core/Component.h"

#include "platform/core/Diagnostic.h"
#include "platform/core/GameObject.h"
#include "platform/core/Guard.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"

namespace ms {

TypeInfo& Component::StaticType() {
    static TypeInfo info("Component", nullptr);
    return info;
}

Component::~Component() = default;

const std::string& Component::name() const { return gameObject_->name(); }

bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

bool Component::IsActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already stored; waking and OnDisable are only for an awoken component on an
    // active object in the world.
    if (!gameObject_ || !gameObject_->inWorld_ || !gameObject_->activeInHierarchy_ || !awoken_) return;
    Scene& scene = *gameObject_->scene_;
    if (enabled) {
        scene.Wake(*this);
    } else {
        // enabled_ is already false when OnDisable runs, so a nested SetEnabled(false) returns at
        // once.
        scene.SetLive(*this, false);
        GuardedCall(this, "OnDisable", [this] { OnDisable(); });
    }
}

void Component::Invoke(std::string_view method, float seconds) { Invoke(method, seconds, Arg{}); }

void Component::Invoke(std::string_view method, float seconds, const Arg& arg) {
    // An empty Arg selects the overload without arguments, any other value the one with a single
    // argument.
    const int argc = std::holds_alternative<std::monostate>(arg) ? 0 : 1;
    const MethodInfo* m = Type().FindMethod(method, argc);
    MS_FAIL_COND(!m, "Invoke",
                 Type().Name() + " has no operation '" + std::string(method) + "' taking " + std::to_string(argc) +
                     " argument" + (argc == 1 ? "" : "s"));
    // Converting now reports a wrong kind at the call, not after the delay.
    Arg converted;
    MS_FAIL_COND(!ConvertArg(arg, m->SoleArgKind(), converted), "Invoke",
                 Type().Name() + "." + m->name + " takes " + ArgKindName(m->SoleArgKind()) + ", not " +
                     DescribeArg(arg));
    Scheduler::Current().Invoke(*this, *m, converted, seconds);
}

void Component::StartSequence(Sequence sequence, const char* name) {
    // enabled_ is not tested: a disabled component on an active object can still start a sequence.
    if (!gameObject_ || !gameObject_->inWorld_ || !gameObject_->activeInHierarchy_ || pendingRemoval_) {
        Log::Diagnostic(std::string("Sequence '") + name + "' of " + DebugName() +
                        " was not started: its object is inactive");
        return;
    }
    Scheduler::Current().Start(*this, std::move(sequence), name);
}

void Component::StopAllSequences() {
    if (!sequences_.empty()) Scheduler::Current().StopAll(*this);
}

std::size_t Component::RunningSequenceCount() const { return sequences_.size(); }

std::string Component::DebugName() const {
    return Type().Name() + " on '" + (gameObject_ ? gameObject_->name() : std::string("?")) + "'";
}

}  // namespace ms
