#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/core/Bind.h"
#include "platform/core/Guard.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"

namespace ms {
namespace {
// Engines alive, oldest first; the one running a frame or scene switch, if any; and the current one
// they give, kept in one pointer because every Time and Random call reads it.
std::vector<Engine*>& Live() {
    static std::vector<Engine*> live;
    return live;
}
Engine* gRunning = nullptr;
Engine* gEngine = nullptr;

void Refresh() {
    Engine* current = gRunning ? gRunning : (Live().empty() ? nullptr : Live().back());
    if (gEngine != current) gEngine = current;
}
}  // namespace

EngineSystem::~EngineSystem() {
    if (engine_) engine_->RemoveSystem(this);
}

void ReportCallFailure(const Component* component, std::string_view call, const std::exception& error) {
    const bool missing = dynamic_cast<const MissingReferenceError*>(&error) != nullptr;
    std::string line = missing ? "MissingReferenceException in " : "Exception in ";
    if (component) {
        line += component->Type().Name() + "." + std::string(call) + " on '" + component->gameObject().name() + "'";
    } else {
        line += std::string(call);
    }
    line += ": ";
    line += error.what();
    // A hook that fails every frame would otherwise write the same line every frame.
    Log::Diagnostic(line);
}

void RegisterCoreTypes() { RegisterComponent<Transform>(); }

Engine::Engine(std::uint32_t seed) : scheduler_(clock_), random_(seed) {
    Live().push_back(this);
    Refresh();
    services_.Register(&assets_);
    services_.Register(&templates_);
    RegisterCoreTypes();
    scheduler_.SetRemovalHandler([](Object& o) {
        if (auto* go = dynamic_cast<GameObject*>(&o)) {
            if (go->scene()) go->scene()->Destroy(go);
        } else if (auto* c = dynamic_cast<Component*>(&o)) {
            if (c->gameObject().scene()) c->gameObject().scene()->Destroy(c);
        }
    });
}

Engine::~Engine() {
    {
        Running running(*this);
        DropScene();
        templates_.Clear();
        assets_.Clear();
    }
    Log::ReportRepeats();
    // Systems that outlive the engine must not come back to it.
    for (const Added& a : systems_) {
        a.system->engine_ = nullptr;
        if (a.unregister) a.unregister();
    }
    systems_.clear();
    for (auto& list : phaseSystems_) list.clear();
    services_.Unregister(&templates_);
    services_.Unregister(&assets_);
    std::vector<Engine*>& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    Refresh();
}

Engine::Running::Running(Engine& engine) : before_(gRunning) {
    gRunning = &engine;
    Refresh();
}

Engine::Running::~Running() {
    gRunning = before_;
    Refresh();
}

void Engine::DropScene() {
    if (!scene_) return;
    for (const Added& a : systems_) a.system->SceneUnloading(*scene_);
    // The old scene's delayed calls and sequences go with its objects; removal may schedule more.
    scheduler_.Clear();
    scene_.reset();
    scheduler_.Clear();
}

Engine& Engine::Current() { return *gEngine; }

bool Engine::HasCurrent() { return gEngine != nullptr; }

Scene& Engine::SetScene(std::unique_ptr<Scene> scene) {
    Running running(*this);
    if (scene_) {
        DropScene();
        // The counts of the old scene's repeated diagnostics close its part of the log.
        Log::ReportRepeats();
    }
    scene_ = std::move(scene);
    // Systems see the scene before its objects wake, so that colliders and agents can join its worlds.
    for (const Added& a : systems_) a.system->SceneLoaded(*scene_);
    if (scene_->building_) scene_->EndBuild();
    return *scene_;
}

Scene& Engine::NewScene(std::string name, int buildIndex) {
    return SetScene(std::make_unique<Scene>(std::move(name), buildIndex));
}

void Engine::Insert(EngineSystem* system, std::function<void()> unregister) {
    if (system->engine_ && system->engine_ != this) system->engine_->RemoveSystem(system);
    RemoveSystem(system);  // adding twice moves it, never runs it twice
    system->engine_ = this;
    const auto slot = static_cast<std::size_t>(system->Slot());
    auto at = std::find_if(systems_.begin(), systems_.end(), [slot](const Added& a) {
        return static_cast<std::size_t>(a.system->Slot()) > slot;
    });
    systems_.insert(at, Added{system, std::move(unregister)});
    for (std::size_t p = 0; p < phaseSystems_.size(); ++p) {
        std::vector<EngineSystem*>& list = phaseSystems_[p];
        list.clear();
        for (const Added& a : systems_) {
            if (kFrameSystems[static_cast<std::size_t>(a.system->Slot())].phases & (1u << p)) list.push_back(a.system);
        }
    }
}

std::vector<BackgroundWork> Engine::BackgroundWorkFor(const Scene& scene) {
    std::vector<BackgroundWork> work;
    for (const Added& a : systems_) {
        if (BackgroundWork w = a.system->PrepareInBackground(scene)) work.push_back(std::move(w));
    }
    return work;
}

void Engine::RemoveSystem(EngineSystem* system) {
    auto it = std::find_if(systems_.begin(), systems_.end(), [system](const Added& a) { return a.system == system; });
    if (it == systems_.end()) return;
    if (it->unregister) it->unregister();
    systems_.erase(it);
    system->engine_ = nullptr;
    for (auto& list : phaseSystems_) list.erase(std::remove(list.begin(), list.end(), system), list.end());
}

// The frame order. Everything the engine calls happens in one of these phases, in this order:
//  1. input;
//  2. physics steps, 0 to many by the fixed-step accumulator (none at time scale 0), each: per-step
//     hooks, simulation, contact callbacks;
//  3. per-frame hooks;
//  4. delayed calls and timed-sequence resumptions that came due;
//  5. animation (state machines, events, root motion);
//  6. navigation (agents move by the scaled frame time);
//  7. late hooks;
//  8. UI;
//  9. drawing;
// 10. end-of-frame removals;
// 11. the frame boundary (a requested scene switch happens here).
// Components that went live since the last phase get their before-the-first-frame hook before
// phases 2 and 3. Which system runs in which of these phases, and in what order, is kFrameSystems
// (Engine.h):
//   input       ViewSystem (devices), Autoplayer (virtual presses)
//   physics     PhysicsSystem
//   animation   AnimationSystem
//   navigation  NavigationSystem
//   UI, drawing ViewSystem
//   boundary    SceneManager
void Engine::Frame(double frameSeconds) {
    Running running(*this);
    if (observer_) observer_->FrameBegan();
    clock_.BeginFrame(frameSeconds);
    if (!scene_) scene_ = std::make_unique<Scene>("Empty");
    Scene& scene = *scene_;
    inFrame_ = true;

    Input::BeginFrame();
    Step(FramePhase::Input);
    RunPhase(FramePhase::Input, &EngineSystem::Input);

    scene.RunStarts();
    Step(FramePhase::Starts);
    const int steps = clock_.TakePhysicsSteps();
    for (int i = 0; i < steps; ++i) {
        clock_.SetInFixedStep(true);
        scene.RunFixedUpdate();
        Step(FramePhase::Physics);
        for (EngineSystem* s : SystemsIn(FramePhase::Physics)) {
            s->PhysicsStep(GameClock::kFixedStep);
            Step(FramePhase::Physics, s);
        }
        clock_.SetInFixedStep(false);
    }

    scene.RunStarts();
    Step(FramePhase::Starts);
    scene.RunUpdate();
    Step(FramePhase::Update);

    scheduler_.RunDue();
    Step(FramePhase::Scheduled);

    for (EngineSystem* s : SystemsIn(FramePhase::Animation)) {
        s->Animate(clock_.deltaTime());
        Step(FramePhase::Animation, s);
    }
    for (EngineSystem* s : SystemsIn(FramePhase::Navigation)) {
        s->Navigate(clock_.deltaTime());
        Step(FramePhase::Navigation, s);
    }

    scene.RunLateUpdate();
    Step(FramePhase::LateUpdate);

    RunPhase(FramePhase::Ui, &EngineSystem::UpdateUi);
    RunPhase(FramePhase::Draw, &EngineSystem::Draw);

    scene.FlushRemovals();
    Step(FramePhase::Removals);
    inFrame_ = false;

    RunPhase(FramePhase::EndFrame, &EngineSystem::EndFrame);
}

GameObject* Instantiate(const GameObject& source, const Vec3& position, const Quat& rotation, Transform* parent) {
    return Engine::Current().ActiveScene()->Instantiate(source, position, rotation, parent);
}

GameObject* Instantiate(const GameObject& source, Transform* parent) {
    return Engine::Current().ActiveScene()->Instantiate(source, parent);
}

void Destroy(GameObject* object, float delay) {
    if (object && object->scene()) object->scene()->Destroy(object, delay);
}

void Destroy(Component* component, float delay) {
    if (component && component->gameObject().scene()) component->gameObject().scene()->Destroy(component, delay);
}

}  // namespace ms
