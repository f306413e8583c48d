// Per-frame costs of the gameplay components: animated objects with events and part poses, agents
// walking the navmesh, and the minimap's icon list.

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/animationcomp/AnimationSystem.h"
#include "platform/animationcomp/Animator.h"
#include "platform/animationcomp/AnimationTypes.h"
#include "platform/navigationcomp/NavigationTypes.h"
#include "platform/standins/StandInTypes.h"
#include "platform/standins/MiniMap.h"
#include "platform/standins/MiniMapIcon.h"
#include "platform/navigationcomp/NavMeshAgent.h"
#include "platform/navigationcomp/NavigationSystem.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/Physics.h"

namespace ms {
namespace {

// Builds a separate engine and scene for each of three benchmarks and times them: two run whole
// engine frames, the third calls the minimap directly. Component types are registered before
// objects receive them, and setup stays outside the timed loops. Robot() supplies one controller
// asset, loaded on first use and shared by the animators.
const AnimatorControllerAsset& Robot() {
    static const std::unique_ptr<AnimatorControllerAsset> asset = [] {
        std::string error;
        auto c = AnimatorController::Load(MECHSHIFT_SOURCE_DATA_DIR "/animators/TestRobot.json", &error);
        if (!c) throw std::runtime_error(error);
        return std::make_unique<AnimatorControllerAsset>("TestRobot", std::move(c));
    }();
    return *asset;
}

// Takes the footstep events, as a sound component would.
class Feet : public Component {
    MS_COMPONENT(Feet, Component)
public:
    static void Bind(TypeBuilder<Feet>& t) { t.Method("Footstep", &Feet::Footstep); }
    // The + 1 lets foot 0 count too: foot 0 adds 1 and foot 1 adds 2.
    void Footstep(int foot) { steps += foot + 1; }
    long steps = 0;
};

// Walking robots with the arm layer on: each frame every animator steps, footsteps reach a
// component by name and the arm and body poses are written to the parts.
void BM_AnimatedRobotsFrame(benchmark::State& state) {
    Log::SetStderr(false);
    RegisterAnimationTypes();
    RegisterNavigationTypes();
    RegisterStandInTypes();
    RegisterComponent<Feet>();
    // Declared before the engine, so it is destroyed after it; the engine is handed only a
    // pointer.
    AnimationSystem animation;
    Engine engine;
    engine.AddSystem(&animation);
    Scene& scene = engine.NewScene("Bench");
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject* o = scene.CreateObject("Robot");
        // ArmL hangs under Body and Head directly under the robot, so the parts sit at two depths.
        GameObject* body = scene.CreateObject("Body", &o->transform());
        scene.CreateObject("ArmL", &body->transform());
        scene.CreateObject("Head", &o->transform());
        o->AddComponent<Feet>();
        auto* a = o->AddComponent<Animator>();
        a->controller = &Robot();
        a->SetBool("Walk", true);
        a->SetInteger("Mode", i % 2);
        a->SetLayerWeight(1, 1.0f);
        a->applyRootMotion = true;
    }
    // No untimed frame runs first, so one-time work done in the first frame is part of the
    // measurement.
    for (auto _ : state) engine.Frame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AnimatedRobotsFrame)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// Agents crossing a 100 x 100 floor with blocks, re-targeted every two seconds.
void BM_AgentsFrame(benchmark::State& state) {
    Log::SetStderr(false);
    RegisterPhysicsTypes();
    RegisterAnimationTypes();
    RegisterNavigationTypes();
    RegisterStandInTypes();
    NavigationSystem navigation;
    Engine engine;
    engine.AddSystem(&navigation);
    // The scene is filled while this function still owns it and handed to the engine complete. The
    // raw agent pointers collected below stay usable only while the engine keeps that scene alive.
    auto scene = std::make_unique<Scene>("Bench");
    scene->BeginBuild();
    // Uses the local scene pointer by reference, so it must not be called after the scene is moved
    // into the engine.
    auto box = [&](const Vec3& at, const Vec3& size) {
        GameObject* o = scene->CreateObject("Box");
        o->transform().SetPosition(at);
        o->AddComponent<BoxCollider>()->size = size;
    };
    // Centred half a metre down with a height of 1, so the walking surface is at y = 0.
    box({0, -0.5f, 0}, {100, 1, 100});
    // Makes 25 blocks centred at -36, -18, 0, 18 and 36 on both axes. Each is 6 wide, which leaves
    // lanes of 12 between them.
    for (int x = -2; x <= 2; ++x)
        for (int z = -2; z <= 2; ++z) box({x * 18.0f, 1.5f, z * 18.0f}, {6, 3, 6});
    const int n = static_cast<int>(state.range(0));
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < n; ++i) {
        GameObject* o = scene->CreateObject("Agent");
        // Rows of ten, 2 apart, from the corner at (-45, -45): agent 23 has column 3 and row 2, so
        // it starts at x = -39, z = -41.
        o->transform().SetPosition({-45.0f + static_cast<float>(i % 10) * 2.0f, 0, -45.0f + static_cast<float>(i / 10) * 2.0f});
        agents.push_back(o->AddComponent<NavMeshAgent>());
    }
    engine.SetScene(std::move(scene));
    int frame = 0;
    for (auto _ : state) {
        // The test uses the old count, so frame 0 already sets targets. Inside, frame is one
        // higher: 1 / 120 gives 0 and s = -1, then 121 / 120 gives 1 and s = +1, which alternates
        // the two sides.
        if (frame++ % 120 == 0) {
            const float s = (frame / 120) % 2 ? 1.0f : -1.0f;
            // Goals are 4 apart in z and repeat after 20 agents: with s = +1, agent 5 heads for
            // (40, 0, 20).
            for (int i = 0; i < n; ++i) agents[i]->destination = {s * 40.0f, 0, s * (40.0f - static_cast<float>(i % 20) * 4.0f)};
        }
        engine.Frame(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AgentsFrame)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

// The HUD asks for the icon list every frame.
void BM_MiniMapIcons(benchmark::State& state) {
    RegisterAnimationTypes();
    RegisterNavigationTypes();
    RegisterStandInTypes();
    Engine engine;
    Scene& scene = engine.NewScene("Bench");
    auto* map = scene.CreateObject("Map")->AddComponent<MiniMap>();
    map->target = &scene.CreateObject("Player")->transform();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject* o = scene.CreateObject("Enemy");
        // Enemies stand in a line along x while z cycles from 0 to 6: enemy 10 is at (10, 0, 3).
        o->transform().SetPosition({static_cast<float>(i), 0, static_cast<float>(i % 7)});
        o->AddComponent<MiniMapIcon>();
    }
    // Only the list call is timed; no engine frame is run before or during the loop.
    for (auto _ : state) benchmark::DoNotOptimize(map->Icons());
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MiniMapIcons)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ms

BENCHMARK_MAIN();
