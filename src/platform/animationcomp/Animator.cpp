/*
 * Ties one object's animator run state to its components and child transforms. Parameter calls are
 * forwarded to a runtime made on demand from the controller; enabling rewinds it and joins the
 * current animation system, if there is one. Tick advances the runtime, dispatching clip events at
 * once while root motion is summed, then writes the sampled pose to the child parts and lastly
 * delivers the motion. The runtime and the per-part caches belong to one controller, so they are
 * replaced together, and not while the runtime is updating.
 */
#include "platform/animationcomp/Animator.h"

#include <algorithm>
#include <charconv>

#include "platform/animationcomp/AnimationSystem.h"
#include "platform/core/Bind.h"
#include "platform/core/Diagnostic.h"
#include "platform/core/Guard.h"
#include "platform/physicscomp/CharacterController.h"

namespace ms {
namespace {

// Whether a component's type takes root motion itself (found when its type was registered).
bool OverridesAnimatorMove(const Component& c) { return (c.Type().Hooks() & kHookAnimatorMove) != 0; }

// An alternative other than these three gives an empty Arg, which DispatchEvent takes as an event
// without an argument.
Arg ToArg(const AnimationEventArg& a) {
    if (const int* i = std::get_if<int>(&a)) return *i;
    if (const float* f = std::get_if<float>(&a)) return *f;
    if (const std::string* s = std::get_if<std::string>(&a)) return *s;
    return {};
}

// Fills in for the argument when an event without one reaches a method that exists only in its
// one-parameter form.
Arg DefaultOf(ArgKind kind) {
    switch (kind) {
        case ArgKind::Bool: return false;
        case ArgKind::Int: return 0;
        case ArgKind::Float: return 0.0f;
        case ArgKind::String: return std::string();
        case ArgKind::None: break;
    }
    return {};
}

// "layerWeight[N]" -> N; -1 when the name is not of that form.
int LayerWeightIndex(std::string_view name) {
    constexpr std::string_view kPrefix = "layerWeight[";
    if (!name.starts_with(kPrefix) || !name.ends_with(']')) return -1;
    // Since the prefix ends in '[', a name that also ends in ']' has at least 13 characters and
    // the length cannot wrap. "layerWeight[12]" has 15, so 15 - 12 - 1 = 2 digits are taken from
    // position 12.
    const std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - 1);
    int index = -1;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // Parsing must use up all the text, so "layerWeight[1x]" and "layerWeight[]" are refused. A
    // minus sign does parse, which is why callers test for layer >= 0 and not just for -1.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return -1;
    return index;
}

constexpr std::string_view kTriggersPrefix = "triggers.";

}  // namespace

// Hands what the run state produces to its animator.
class Animator::Relay : public AnimationEventSink {
public:
    explicit Relay(Animator& a) : animator_(a) {}
    void OnAnimationEvent(std::string_view functionName, const AnimationEventArg& arg) override {
        animator_.DispatchEvent(functionName, arg);
    }
    // Summed and not applied here, so the object is moved once per Tick, after its pose, however
    // often the runtime reports motion.
    void OnRootMotion(const Vec3& deltaPosition, float deltaYaw) override {
        position += deltaPosition;
        yaw += deltaYaw;
        any = true;
    }
    Vec3 position;
    float yaw = 0;
    bool any = false;

private:
    Animator& animator_;
};

void Animator::Bind(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller)
     .Field("applyRootMotion", &Animator::applyRootMotion)
     .Method("SetTrigger", &Animator::SetTriggerOp)
     .Method("ResetTrigger", &Animator::ResetTriggerOp);
}

Animator::Animator() = default;

Animator::~Animator() {
    // Leave clears system_, so whichever of the destructor, OnDisable and OnDestroy comes first
    // does the work and the others skip it. It is also null when the system was destroyed first.
    if (system_) system_->Leave(*this);
}

// Rebuilds when the controller field no longer matches the one the runtime was made from, so a
// swap takes effect at the next call and drops all parameter values. During a Tick's Update the
// old runtime is returned instead: an event handler may call in here, and replacing the runtime
// would destroy the object whose Update is still running.
AnimatorRuntime* Animator::EnsureRuntime() const {
    const AnimatorController* wanted = controller ? &controller->controller() : nullptr;
    if (wanted != runtimeController_ && !ticking_) {
        runtime_ = wanted ? std::make_unique<AnimatorRuntime>(*wanted) : nullptr;
        runtimeController_ = wanted;
        // Both caches are indexed by position in the controller's Parts(), so entries kept from
        // another controller would name the wrong children.
        parts_.assign(wanted ? wanted->Parts().size() : 0, Ref<Transform>());
        turns_.assign(parts_.size(), AppliedTurn{});
    }
    return runtime_.get();
}

void Animator::Awake() { EnsureRuntime(); }

void Animator::OnEnable() {
    // Parameters and layer weights set before enabling are lost here; trigger counts survive.
    if (AnimatorRuntime* r = EnsureRuntime()) r->Reset();
    if (AnimationSystem* s = AnimationSystem::Current()) s->Join(*this);
}

void Animator::OnDisable() {
    if (system_) system_->Leave(*this);
}

void Animator::OnDestroy() {
    if (system_) system_->Leave(*this);
}

// Goes through EnsureRuntime, as do the calls below, so it works before Awake. With no controller
// the setters do nothing and the getters give false, 0 or an empty name.
void Animator::SetTrigger(std::string_view name) {
    if (AnimatorRuntime* r = EnsureRuntime()) r->SetTrigger(name);
}
void Animator::ResetTrigger(std::string_view name) {
    if (AnimatorRuntime* r = EnsureRuntime()) r->ResetTrigger(name);
}
void Animator::SetBool(std::string_view name, bool value) {
    if (AnimatorRuntime* r = EnsureRuntime()) r->SetBool(name, value);
}
void Animator::SetFloat(std::string_view name, float value) {
    if (AnimatorRuntime* r = EnsureRuntime()) r->SetFloat(name, value);
}
void Animator::SetInteger(std::string_view name, int value) {
    if (AnimatorRuntime* r = EnsureRuntime()) r->SetInteger(name, value);
}
bool Animator::GetBool(std::string_view name) const {
    const AnimatorRuntime* r = EnsureRuntime();
    return r && r->GetBool(name);
}
float Animator::GetFloat(std::string_view name) const {
    const AnimatorRuntime* r = EnsureRuntime();
    return r ? r->GetFloat(name) : 0.0f;
}
int Animator::GetInteger(std::string_view name) const {
    const AnimatorRuntime* r = EnsureRuntime();
    return r ? r->GetInteger(name) : 0;
}
int Animator::TriggerCount(std::string_view name) const {
    const AnimatorRuntime* r = EnsureRuntime();
    return r ? r->TriggerCount(name) : 0;
}

int Animator::LayerCount() const {
    const AnimatorRuntime* r = EnsureRuntime();
    return r ? r->LayerCount() : 0;
}
void Animator::SetLayerWeight(int layer, float weight) {
    if (AnimatorRuntime* r = EnsureRuntime()) r->SetLayerWeight(layer, weight);
}
float Animator::GetLayerWeight(int layer) const {
    const AnimatorRuntime* r = EnsureRuntime();
    return r ? r->GetLayerWeight(layer) : 0.0f;
}
std::string Animator::CurrentStateName(int layer) const {
    const AnimatorRuntime* r = EnsureRuntime();
    return r ? r->CurrentStateName(layer) : std::string();
}

bool Animator::GetDynamic(std::string_view name, Arg& out) const {
    const AnimatorRuntime* r = EnsureRuntime();
    if (!r) return false;
    // Layer weights are tried before parameters, so a parameter with a name of this form cannot be
    // reached here. An index past the last layer fails at once.
    if (const int layer = LayerWeightIndex(name); layer >= 0) {
        if (layer >= r->LayerCount()) return false;
        out = r->GetLayerWeight(layer);
        return true;
    }
    const AnimatorController& c = r->Controller();
    if (name.starts_with(kTriggersPrefix)) {
        // "triggers.Jump" looks up "Jump" and gives how often it was set, while plain "Jump" gives
        // whether it is set now. Checking the type first makes a wrong name return false without
        // the runtime's diagnostic.
        const int p = c.FindParameter(name.substr(kTriggersPrefix.size()));
        if (p < 0 || c.Parameters()[static_cast<std::size_t>(p)].type != AnimatorParameterType::Trigger) return false;
        out = r->TriggerCount(name.substr(kTriggersPrefix.size()));
        return true;
    }
    const int p = c.FindParameter(name);
    if (p < 0) return false;
    switch (c.Parameters()[static_cast<std::size_t>(p)].type) {
        case AnimatorParameterType::Bool:
        case AnimatorParameterType::Trigger: out = r->GetBool(name); return true;
        case AnimatorParameterType::Float: out = r->GetFloat(name); return true;
        case AnimatorParameterType::Int: out = r->GetInteger(name); return true;
    }
    return false;
}

// Each value is converted before anything is written, so a refused one leaves the runtime
// unchanged. Trigger counts have no write form: the "triggers." prefix gets no special treatment
// here.
bool Animator::SetDynamic(std::string_view name, const Arg& value) {
    AnimatorRuntime* r = EnsureRuntime();
    if (!r) return false;
    Arg v;
    if (const int layer = LayerWeightIndex(name); layer >= 0) {
        if (layer >= r->LayerCount() || !ConvertArg(value, ArgKind::Float, v)) return false;
        r->SetLayerWeight(layer, std::get<float>(v));
        return true;
    }
    const AnimatorController& c = r->Controller();
    const int p = c.FindParameter(name);
    if (p < 0) return false;
    switch (c.Parameters()[static_cast<std::size_t>(p)].type) {
        case AnimatorParameterType::Bool:
            if (!ConvertArg(value, ArgKind::Bool, v)) return false;
            r->SetBool(name, std::get<bool>(v));
            return true;
        case AnimatorParameterType::Trigger:
            if (!ConvertArg(value, ArgKind::Bool, v)) return false;
            if (std::get<bool>(v)) r->SetTrigger(name);
            else r->ResetTrigger(name);
            return true;
        case AnimatorParameterType::Float:
            if (!ConvertArg(value, ArgKind::Float, v)) return false;
            r->SetFloat(name, std::get<float>(v));
            return true;
        case AnimatorParameterType::Int:
            if (!ConvertArg(value, ArgKind::Int, v)) return false;
            r->SetInteger(name, std::get<int>(v));
            return true;
    }
    return false;
}

void Animator::Tick(float deltaTime) {
    AnimatorRuntime* r = EnsureRuntime();
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // steps.
    if (!r || !(deltaTime > 0)) return;
    Relay relay(*this);
    // Holds EnsureRuntime to the present runtime while event handlers run inside Update.
    ticking_ = true;
    r->Update(deltaTime, relay);
    ticking_ = false;
    // The pose goes first, so OnAnimatorMove handlers find the child parts already in this frame's
    // pose.
    ApplyPose();
    DeliverRootMotion(relay.position, relay.yaw, relay.any);
}

void Animator::DispatchEvent(std::string_view function, const AnimationEventArg& eventArg) {
    // A snapshot: handlers may add components; removals wait for the end of the frame.
    std::vector<Component*> targets;
    for (const auto& c : gameObject().Components()) targets.push_back(c.get());
    const Arg arg = ToArg(eventArg);
    const bool hasArg = !std::holds_alternative<std::monostate>(arg);
    bool registered = false;
    for (Component* c : targets) {
        const TypeInfo& type = c->Type();
        const MethodInfo* withArg = type.FindMethod(function, 1);
        const MethodInfo* bare = type.FindMethod(function, 0);
        if (!withArg && !bare) continue;
        // Set before the enabled check: a receiver that is merely disabled misses the event, but
        // the event is not reported as unhandled.
        registered = true;
        // Tested as each target's turn comes, so a component disabled by an earlier handler of the
        // same event is skipped.
        if (!c->IsActiveAndEnabled()) continue;
        const MethodInfo* method = nullptr;
        Arg callArg;
        // An event with an argument prefers the one-parameter form and falls back to the bare one,
        // losing the argument, if that form is absent or the conversion fails. An event without
        // one prefers the bare form.
        if (hasArg && withArg && ConvertArg(arg, withArg->SoleArgKind(), callArg)) {
            method = withArg;
        } else if (bare) {
            method = bare;
            callArg = Arg();
        } else if (!hasArg) {
            // withArg cannot be null here or in the branch below, since bare is null and the check
            // above needed one of the two.
            method = withArg;
            callArg = DefaultOf(withArg->SoleArgKind());
        } else {
            Diagnose("AnimationEvent '" + std::string(function) + "' on '" + gameObject().name() + "'",
                     type.Name() + "." + std::string(function) + " takes " + ArgKindName(withArg->SoleArgKind()) +
                         ", the event gives " + DescribeArg(arg));
            continue;
        }
        GuardedCall(c, method->name, [&] { method->Invoke(*c, callArg); });
    }
    if (!registered) {
        // A handler may have disabled this animator during the event, which clears system_; the
        // current system then takes the report.
        if (AnimationSystem* s = system_ ? system_ : AnimationSystem::Current())
            s->ReportUnhandledEvent(function, gameObject().name());
    }
}

void Animator::DeliverRootMotion(const Vec3& localDelta, float deltaYaw, bool hasMotion) {
    Transform& t = transform();
    // Uses the rotation from before this step's yaw. With the object turned 180 degrees about y, a
    // local (0, 0, 2) becomes (0, 0, -2) in the world.
    const Vec3 worldDelta = t.rotation() * localDelta;
    scratch_.clear();
    for (const auto& c : gameObject().Components()) scratch_.push_back(c.get());
    bool overridden = false;
    // Every enabled component that overrides the move is called, even on a step without motion,
    // and a single one is enough to stop the built-in movement below.
    for (Component* c : scratch_) {
        if (!c->IsActiveAndEnabled() || !OverridesAnimatorMove(*c)) continue;
        overridden = true;
        GuardedCall(c, "OnAnimatorMove", [&] { c->OnAnimatorMove(worldDelta, deltaYaw); });
    }
    if (overridden || !applyRootMotion || !hasMotion) return;
    CharacterController* cc = GetComponent<CharacterController>();
    if (cc && cc->IsActiveAndEnabled()) {
        cc->Move(worldDelta);
    } else {
        t.SetPosition(t.position() + worldDelta);
    }
    // Multiplying on the left turns the object about the world's up axis, however it is tilted.
    // The yaw is applied here in both cases, as Move receives only the displacement.
    if (deltaYaw != 0) t.SetRotation(Quat::AngleAxis(deltaYaw, Vec3::Up()) * t.rotation());
}

Transform* Animator::Part(std::size_t index, const std::string& path) {
    if (index >= parts_.size()) return nullptr;
    // A null entry means the part was not found or no longer exists, so the path is walked again;
    // a child added later is therefore picked up.
    if (Transform* known = parts_[index].Get()) return known;
    Transform* at = &transform();
    std::size_t start = 0;
    // For "Body/Arm" the first pass takes "Body" and sets start to 5, and the second takes "Arm"
    // and stops. A missing child makes at null and ends the walk. An empty path looks for a child
    // with an empty name, not for the object itself.
    while (at && start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view name =
            std::string_view(path).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        Transform* next = nullptr;
        for (Transform* child : at->Children()) {
            // Among children of the same name the first one wins.
            if (child->gameObject().name() == name) {
                next = child;
                break;
            }
        }
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    parts_[index] = at;
    return at;
}

void Animator::ApplyPose() {
    // Read directly and not through EnsureRuntime, so that if a handler changed the controller,
    // the pose still comes from the runtime just updated and matches the caches.
    const AnimatorRuntime* r = runtime_.get();
    if (!r || r->Controller().Parts().empty()) return;
    r->SamplePose(poses_);
    const auto& names = r->Controller().Parts();
    std::size_t cursor = 0;  // poses come in Parts() order
    // With parts A, B, C, D and poses for B and D, the cursor stops at 1 and then at 3. It doubles
    // as the index into parts_ and turns_, and a pose out of order would end the loop early.
    for (const PartPose& pose : poses_) {
        while (cursor < names.size() && names[cursor] != pose.part) ++cursor;
        if (cursor == names.size()) break;
        Transform* part = Part(cursor, names[cursor]);
        if (!part) continue;
        // Parts whose pose holds still (most of them, most frames) are left untouched.
        if (pose.hasPosition && part->localPosition() != pose.localPosition) part->SetLocalPosition(pose.localPosition);
        if (pose.hasRotation) {
            AppliedTurn& turn = turns_[cursor];
            // Angles are compared with the last ones written, and the part's rotation with what it
            // held after that write. A steady (0, 90, 0) is thus written once, but again if
            // something else turns the part or another transform takes its place.
            if (!turn.set || turn.euler != pose.localEulerDegrees || !(part->localRotation() == turn.rotation)) {
                part->SetLocalEulerAngles(pose.localEulerDegrees);
                // The rotation is read back from the part, so the next comparison is with the
                // value it really holds after the conversion from angles.
                turn = {pose.localEulerDegrees, part->localRotation(), true};
            }
        }
        if (pose.hasScale && part->localScale() != pose.localScale) part->SetLocalScale(pose.localScale);
    }
}

}  // namespace ms
