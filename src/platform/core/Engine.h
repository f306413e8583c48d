#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/GameClock.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"

namespace ms {

// A subsystem that takes part in the frame (physics, animation, UI, drawing, input). Each phase is
// called for every system, in the order they were added.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void Input() {}
    virtual void PhysicsStep(float /*step*/) {}  // simulate one fixed step, then deliver contacts
    virtual void Animate(float /*deltaTime*/) {}
    virtual void UpdateUi() {}
    virtual void Draw() {}
    // The active scene is about to go (old) or has just come (new); null when none.
    virtual void SceneUnloading(Scene& /*old*/) {}
    virtual void SceneLoaded(Scene& /*scene*/) {}
    // A scene loaded in the background has been built (its objects not yet awake) and becomes active
    // once the work handed back here has run on the loading thread. That work must not touch the
    // engine or the scene: it gets what it needs now, by value. Empty: nothing to do.
    virtual std::function<void()> PrepareInBackground(const Scene& /*scene*/) { return {}; }
    // After the end-of-frame removals: the frame boundary, where a scene switch may happen.
    virtual void EndFrame() {}
};

// The steps of a frame, in order, as a timing hook sees them (see Engine::Frame).
enum class FramePhase { Input, Starts, Physics, Update, Scheduled, Animation, LateUpdate, Ui, Draw, Removals, EndFrame };

// An optional timing hook: told when a frame begins and after each of its steps, with the system
// that ran it (null for the scene's own hooks and the scheduler). Off by default; when off a frame
// pays one pointer test per step.
class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    virtual void FrameBegan() = 0;
    virtual void StepEnded(FramePhase phase, const EngineSystem* system) = 0;
};

// The running engine: clock, scheduler, random generator, active scene and subsystems. One exists
// while the program (or a test) runs; game code reaches it through the static facades below.
class Engine {
public:
    explicit Engine(std::uint32_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    GameClock& Clock() { return clock_; }
    Scheduler& Sched() { return scheduler_; }
    RandomGenerator& Rng() { return random_; }
    Scene* ActiveScene() const { return scene_.get(); }

    // Replaces the active scene: the old scene's objects are removed with their delayed calls and
    // sequences. The new scene's objects wake here (EndBuild) if it was built but not yet ended.
    Scene& SetScene(std::unique_ptr<Scene> scene);
    // An empty scene, made active.
    Scene& NewScene(std::string name, int buildIndex = -1);

    void AddSystem(EngineSystem* system);
    // Every system's background work for a scene about to come in (see PrepareInBackground).
    std::vector<std::function<void()>> BackgroundWorkFor(const Scene& scene);
    void RemoveSystem(EngineSystem* system);

    // One frame that took `frameSeconds` of frame time.
    void Frame(double frameSeconds);
    // Null turns the timing hook off.
    void SetFrameObserver(FrameObserver* observer) { observer_ = observer; }

    // True while Frame runs: game code is on the stack, so a scene switch must wait for the boundary.
    bool InFrame() const { return inFrame_; }

private:
    GameClock clock_;
    Scheduler scheduler_;
    RandomGenerator random_;
    std::unique_ptr<Scene> scene_;
    std::vector<EngineSystem*> systems_;
    void Step(FramePhase phase, const EngineSystem* system = nullptr) {
        if (observer_) observer_->StepEnded(phase, system);
    }

    Engine* previous_;
    FrameObserver* observer_ = nullptr;
    bool inFrame_ = false;
};

// Game time, as components read it.
struct Time {
    static double time() { return Engine::Current().Clock().time(); }
    static float deltaTime() { return Engine::Current().Clock().deltaTime(); }
    static float unscaledDeltaTime() { return Engine::Current().Clock().unscaledDeltaTime(); }
    static float fixedDeltaTime() { return GameClock::kFixedStep; }
    static float timeScale() { return Engine::Current().Clock().timeScale(); }
    static void SetTimeScale(float s) { Engine::Current().Clock().SetTimeScale(s); }
    static std::int64_t frameCount() { return Engine::Current().Clock().frameCount(); }
};

// The game's random draws.
struct Random {
    static int Range(int min, int maxExclusive) { return Engine::Current().Rng().Range(min, maxExclusive); }
    static float Range(float min, float max) { return Engine::Current().Rng().Range(min, max); }
    static float Value() { return Engine::Current().Rng().Value(); }
    static Vec2 InsideUnitCircle() { return Engine::Current().Rng().InsideUnitCircle(); }
};

// Copies a template into the active scene.
GameObject* Instantiate(const GameObject& source, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& source, Transform* parent = nullptr);
// Removes an object or component from its scene at the end of this frame (or after `delay`).
void Destroy(GameObject* object, float delay = 0.0f);
void Destroy(Component* component, float delay = 0.0f);

}  // namespace ms
