#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/core/Bind.h"
#include "platform/core/Guard.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"

namespace ms {
namespace {
Engine* gEngine = nullptr;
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
    Log::Write(line);
}

void RegisterCoreTypes() { RegisterComponent<Transform>(); }

Engine::Engine(std::uint32_t seed) : scheduler_(clock_), random_(seed), previous_(gEngine) {
    gEngine = this;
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
    if (scene_) {
        for (EngineSystem* s : systems_) s->SceneUnloading(*scene_);
        scheduler_.Clear();
        scene_.reset();
        scheduler_.Clear();
    }
    gEngine = previous_;
}

Engine& Engine::Current() { return *gEngine; }

bool Engine::HasCurrent() { return gEngine != nullptr; }

Scene& Engine::SetScene(std::unique_ptr<Scene> scene) {
    if (scene_) {
        for (EngineSystem* s : systems_) s->SceneUnloading(*scene_);
        // The old scene's delayed calls and sequences go with its objects.
        scheduler_.Clear();
        scene_.reset();
        scheduler_.Clear();
    }
    scene_ = std::move(scene);
    // Systems see the scene before its objects wake, so that colliders and agents can join its worlds.
    for (EngineSystem* s : systems_) s->SceneLoaded(*scene_);
    if (scene_->building_) scene_->EndBuild();
    return *scene_;
}

Scene& Engine::NewScene(std::string name, int buildIndex) {
    return SetScene(std::make_unique<Scene>(std::move(name), buildIndex));
}

void Engine::AddSystem(EngineSystem* system) { systems_.push_back(system); }

std::vector<std::function<void()>> Engine::BackgroundWorkFor(const Scene& scene) {
    std::vector<std::function<void()>> work;
    for (EngineSystem* s : systems_) {
        if (std::function<void()> w = s->PrepareInBackground(scene)) work.push_back(std::move(w));
    }
    return work;
}

void Engine::RemoveSystem(EngineSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

// The frame order. Everything the engine calls happens in one of these phases, in this order:
//  1. input;
//  2. physics steps, 0 to many by the fixed-step accumulator (none at time scale 0), each: per-step
//     hooks, simulation, contact callbacks;
//  3. per-frame hooks;
//  4. delayed calls and timed-sequence resumptions that came due;
//  5. animation (state machines, events, root motion);
//  6. late hooks;
//  7. UI;
//  8. drawing;
//  9. end-of-frame removals;
// 10. the frame boundary (a requested scene switch happens here).
// Components that went live since the last phase get their before-the-first-frame hook before
// phases 2 and 3.
void Engine::Frame(double frameSeconds) {
    if (observer_) observer_->FrameBegan();
    clock_.BeginFrame(frameSeconds);
    if (!scene_) scene_ = std::make_unique<Scene>("Empty");
    Scene& scene = *scene_;
    inFrame_ = true;

    Input::BeginFrame();
    Step(FramePhase::Input);
    for (EngineSystem* s : systems_) {
        s->Input();
        Step(FramePhase::Input, s);
    }

    scene.RunStarts();
    Step(FramePhase::Starts);
    const int steps = clock_.TakePhysicsSteps();
    for (int i = 0; i < steps; ++i) {
        clock_.SetInFixedStep(true);
        scene.RunFixedUpdate();
        Step(FramePhase::Physics);
        for (EngineSystem* s : systems_) {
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

    for (EngineSystem* s : systems_) {
        s->Animate(clock_.deltaTime());
        Step(FramePhase::Animation, s);
    }

    scene.RunLateUpdate();
    Step(FramePhase::LateUpdate);

    for (EngineSystem* s : systems_) {
        s->UpdateUi();
        Step(FramePhase::Ui, s);
    }
    for (EngineSystem* s : systems_) {
        s->Draw();
        Step(FramePhase::Draw, s);
    }

    scene.FlushRemovals();
    Step(FramePhase::Removals);
    inFrame_ = false;

    for (EngineSystem* s : systems_) {
        s->EndFrame();
        Step(FramePhase::EndFrame, s);
    }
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
