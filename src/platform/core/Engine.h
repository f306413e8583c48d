#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/GameClock.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"
#include "platform/core/ServiceLocator.h"
#include "platform/core/Template.h"

namespace ms {

class Engine;

// The steps of a frame, in order, as a timing hook sees them (see Engine::Frame).
enum class FramePhase {
    Input, Starts, Physics, Update, Scheduled, Animation, Navigation, LateUpdate, Ui, Draw, Removals, EndFrame, Count
};

// A system's place in the frame: systems run in this order within every phase they take part in
// (see kFrameSystems for which phases those are).
// Work a system does on the loading thread for a scene about to come in, and how it reports how far
// it got: a fraction 0 to 1, callable from any thread and in any order (the largest value counts).
using ProgressReport = std::function<void(float)>;
using BackgroundWork = std::function<void(const ProgressReport&)>;

enum class SystemSlot : std::uint8_t { Physics, Animation, Navigation, Scenes, View, Player, Other, Count };

// A subsystem that takes part in the frame (physics, animation, navigation, UI, drawing, input). It
// says its slot; the engine's table says in which phases that slot is called (see Engine::Frame).
class EngineSystem {
public:
    EngineSystem() = default;
    EngineSystem(const EngineSystem&) = delete;
    EngineSystem& operator=(const EngineSystem&) = delete;
    // Leaves the engine it was added to.
    virtual ~EngineSystem();

    virtual SystemSlot Slot() const { return SystemSlot::Other; }
    virtual void Input() {}
    virtual void PhysicsStep(float /*step*/) {}  // simulate one fixed step, then deliver contacts
    virtual void Animate(float /*deltaTime*/) {}
    virtual void Navigate(float /*deltaTime*/) {}
    virtual void UpdateUi() {}
    virtual void Draw() {}
    // The active scene is about to go (old) or has just come (new); null when none.
    virtual void SceneUnloading(Scene& /*old*/) {}
    virtual void SceneLoaded(Scene& /*scene*/) {}
    // A scene loaded in the background has been built (its objects not yet awake) and becomes active
    // once the work handed back here has run on the loading thread. That work must not touch the
    // engine or the scene: it gets what it needs now, by value. It tells the load how far it got
    // through the report it is given (a fraction 0 to 1 of its own work, from any thread), which the
    // loading bar shows. Empty: nothing to do.
    virtual BackgroundWork PrepareInBackground(const Scene& /*scene*/) { return {}; }
    // After the end-of-frame removals: the frame boundary, where a scene switch may happen.
    virtual void EndFrame() {}

private:
    friend class Engine;
    Engine* engine_ = nullptr;
};

constexpr std::uint32_t PhaseBit(FramePhase phase) { return 1u << static_cast<unsigned>(phase); }

// The systems of the frame, in slot order, and the phases each is called in. The frame's order is
// written here and nowhere else (README "Engine rules" mirrors it); AddSystem places a system by its
// slot, so the order does not depend on the order of the calls. Systems of one slot keep the order
// they were added in. Scene hooks (loaded, unloading, background work) go to every system in this order.
struct FrameSystemRow {
    SystemSlot slot;
    const char* system;
    std::uint32_t phases;
};
inline constexpr FrameSystemRow kFrameSystems[] = {
    {SystemSlot::Physics, "PhysicsSystem", PhaseBit(FramePhase::Physics)},
    {SystemSlot::Animation, "AnimationSystem", PhaseBit(FramePhase::Animation)},
    {SystemSlot::Navigation, "NavigationSystem", PhaseBit(FramePhase::Navigation)},
    {SystemSlot::Scenes, "SceneManager", PhaseBit(FramePhase::EndFrame)},
    {SystemSlot::View, "ViewSystem", PhaseBit(FramePhase::Input) | PhaseBit(FramePhase::Ui) | PhaseBit(FramePhase::Draw)},
    {SystemSlot::Player, "Autoplayer", PhaseBit(FramePhase::Input)},
    // Anything else (a test's probe): every system phase, after the engine's own.
    {SystemSlot::Other, "others",
     PhaseBit(FramePhase::Input) | PhaseBit(FramePhase::Physics) | PhaseBit(FramePhase::Animation) |
         PhaseBit(FramePhase::Navigation) | PhaseBit(FramePhase::Ui) | PhaseBit(FramePhase::Draw) |
         PhaseBit(FramePhase::EndFrame)},
};
static_assert(std::size(kFrameSystems) == static_cast<std::size_t>(SystemSlot::Count), "one row per slot, in slot order");

// An optional timing hook: told when a frame begins and after each of its steps, with the system
// that ran it (null for the scene's own hooks and the scheduler). Off by default; when off a frame
// pays one pointer test per step.
class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    virtual void FrameBegan() = 0;
    virtual void StepEnded(FramePhase phase, const EngineSystem* system) = 0;
};

// The running engine: clock, scheduler, random generator, active scene, its templates and assets,
// and the services and systems registered with it. Game code reaches the current one through the
// static facades below: the newest engine alive, or the one whose frame or scene switch is running.
class Engine {
public:
    explicit Engine(std::uint32_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    // Everything this engine runs with, by type (systems, TemplateTable, AssetTable, ...).
    ServiceLocator& Services() { return services_; }
    const ServiceLocator& Services() const { return services_; }

    GameClock& Clock() { return clock_; }
    Scheduler& Sched() { return scheduler_; }
    RandomGenerator& Rng() { return random_; }
    Scene* ActiveScene() const { return scene_.get(); }

    // Replaces the active scene: the old scene's objects are removed with their delayed calls and
    // sequences. The new scene's objects wake here (EndBuild) if it was built but not yet ended.
    Scene& SetScene(std::unique_ptr<Scene> scene);
    // An empty scene, made active.
    Scene& NewScene(std::string name, int buildIndex = -1);

    // Puts a system into the frame at its slot's place (see kFrameSystems) and registers it as this
    // engine's T. It stays until removed or destroyed.
    template <class T> void AddSystem(T* system) {
        if constexpr (std::is_same_v<T, EngineSystem>) {
            Insert(system, {});
        } else {
            services_.Register<T>(system);
            Insert(system, [this, system] { services_.Unregister<T>(system); });
        }
    }
    // Every system's background work for a scene about to come in (see PrepareInBackground).
    std::vector<BackgroundWork> BackgroundWorkFor(const Scene& scene);
    void RemoveSystem(EngineSystem* system);

    // One frame that took `frameSeconds` of frame time.
    void Frame(double frameSeconds);
    // The systems of a phase, in the order they run.
    const std::vector<EngineSystem*>& SystemsIn(FramePhase phase) const {
        return phaseSystems_[static_cast<std::size_t>(phase)];
    }
    // Null turns the timing hook off.
    void SetFrameObserver(FrameObserver* observer) { observer_ = observer; }
    FrameObserver* Observer() const { return observer_; }

    // True while Frame runs: game code is on the stack, so a scene switch must wait for the boundary.
    bool InFrame() const { return inFrame_; }

    // Makes an engine the current one while it lives (a frame, a scene switch, a session's start),
    // then puts back the one before.
    class Running {
    public:
        explicit Running(Engine& engine);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        Engine* before_;
    };

private:
    struct Added {
        EngineSystem* system;
        std::function<void()> unregister;
    };
    void Insert(EngineSystem* system, std::function<void()> unregister);
    // Tells the systems the active scene goes, then removes it with its delayed calls and sequences.
    void DropScene();
    void Step(FramePhase phase, const EngineSystem* system = nullptr) {
        if (observer_) observer_->StepEnded(phase, system);
    }
    void RunPhase(FramePhase phase, void (EngineSystem::*hook)()) {
        for (EngineSystem* s : SystemsIn(phase)) {
            (s->*hook)();
            Step(phase, s);
        }
    }

    ServiceLocator services_;
    // Assets before templates before the scene: each may point into the ones made before it.
    AssetTable assets_;
    TemplateTable templates_;
    GameClock clock_;
    Scheduler scheduler_;
    RandomGenerator random_;
    std::unique_ptr<Scene> scene_;
    std::vector<Added> systems_;  // in frame order
    std::array<std::vector<EngineSystem*>, static_cast<std::size_t>(FramePhase::Count)> phaseSystems_;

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
