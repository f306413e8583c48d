// Cost of one fixed physics step of the component layer in a city scene: 250 static buildings,
// 50 moving bodies (some kinematic, moved by code every step) and 50 balls resting on the ground, so
// that every step carries contact callbacks. The same world driven directly is the baseline; the
// component layer adds the pose sync, edit detection and the dispatch. Target: no heap allocation
// per step once the scene has settled, and component step <= 1.5 x the bare world step.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "AllocationCount.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/Physics.h"
#include "platform/physicscomp/PhysicsSystem.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/physicscomp/SphereCollider.h"

namespace ms {
namespace {

// Runs one city through the component layer and through a bare PhysicsWorld, and times a step of
// each. City() supplies the positions to both scenes, and each scene's Step applies the same
// scripted moves and pushes before stepping. The constructors already run 100 steps, so the timed
// loops start from a settled world. The rules that pick a mover's shape and kind are repeated in
// both scenes and must stay alike for the comparison to hold.
constexpr int kBuildings = 250;
constexpr int kMovers = 50;
constexpr int kResting = 50;
constexpr float kBlock = 8.0f;

// Counts the contact callbacks it gets, so the dispatch has real receivers.
class Counter : public Component {
    MS_COMPONENT(Counter, Component)
public:
    static void Bind(TypeBuilder<Counter>&) {}
    void OnCollisionStay(const Contact&) override { ++stays; }
    void OnCollisionEnter(const Contact&) override { ++changes; }
    void OnCollisionExit(const Contact&) override { ++changes; }
    long stays = 0;
    long changes = 0;
};

// Holds positions and sizes only. Whether a mover is kinematic or a sphere follows from its index,
// in the scene constructors.
struct Layout {
    struct Box {
        Vec3 center, size;
    };
    std::vector<Box> buildings;
    std::vector<Vec3> movers;
    std::vector<Vec3> resting;
};

Layout City() {
    Layout l;
    for (int i = 0; i < kBuildings; ++i) {
        // Building 37 has gx = 5 and gz = 2, so it stands at x = -20, z = -44. Its height is 4 +
        // 259 % 13 = 16, and a centre at y = 8 puts its base on the ground.
        const int gx = i % 16, gz = i / 16;
        const float h = 4.0f + float((i * 7) % 13);
        l.buildings.push_back({{(float(gx) - 7.5f) * kBlock, h * 0.5f, (float(gz) - 7.5f) * kBlock}, {5, h, 5}});
    }
    for (int i = 0; i < kMovers; ++i) {
        l.movers.push_back({(float(i % 10) - 5.0f) * kBlock + 0.5f * kBlock, 1.0f,
                            (float(i / 10) - 2.5f) * kBlock + 0.5f * kBlock});
    }
    for (int i = 0; i < kResting; ++i) {
        // These rows lie at z = 24 to 56, while the movers start at z = -16 to 16, so the two
        // groups begin apart. Ball 12 is at x = -20, z = 32.
        l.resting.push_back({(float(i % 10) - 5.0f) * kBlock + 0.5f * kBlock, 0.5f,
                             (float(i / 10) + 2.5f) * kBlock + 0.5f * kBlock});
    }
    return l;
}

// The circle has radius 1 and is centred on the start, so step 0 already gives a point 1 m along
// +x. A full turn takes about 126 steps.
Vec3 Circle(const Vec3& start, int step) {
    const float a = 0.05f * float(step);
    return start + Vec3{std::cos(a), 0.0f, std::sin(a)};
}

struct ComponentScene {
    Engine engine;
    PhysicsSystem physics;
    // Pointers to parts of objects the engine's scene owns, valid while that scene lives. Entry i
    // here belongs to entry i of kinematicStart.
    std::vector<Transform*> kinematic;
    std::vector<Vec3> kinematicStart;
    std::vector<Rigidbody*> pushed;
    int step = 0;

    ComponentScene() {
        // Types are registered before the scene is built, since its objects are given these
        // components.
        RegisterPhysicsTypes();
        RegisterComponent<Counter>();
        engine.AddSystem(&physics);
        Scene& s = engine.NewScene("city");
        const Layout l = City();
        GameObject* ground = s.CreateObject("Ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {200, 1, 200};
        for (const auto& b : l.buildings) {
            GameObject* o = s.CreateObject("Building");
            o->transform().SetPosition(b.center);
            o->AddComponent<BoxCollider>()->size = b.size;
        }
        for (std::size_t i = 0; i < l.movers.size(); ++i) {
            GameObject* o = s.CreateObject("Mover");
            o->transform().SetPosition(l.movers[i]);
            auto* rb = o->AddComponent<Rigidbody>();
            if (i % 2 == 0) {
                o->AddComponent<SphereCollider>();
            } else {
                o->AddComponent<BoxCollider>();
            }
            // Movers 0, 5, 10 and so on are kinematic, which makes 10 moved through their
            // transforms and 40 pushed by forces.
            if (i % 5 == 0) {
                rb->SetIsKinematic(true);
                kinematic.push_back(&o->transform());
                kinematicStart.push_back(l.movers[i]);
            } else {
                pushed.push_back(rb);
            }
        }
        for (const Vec3& p : l.resting) {
            GameObject* o = s.CreateObject("Resting");
            o->transform().SetPosition(p);
            o->AddComponent<Rigidbody>();
            o->AddComponent<SphereCollider>();
            // Only the resting balls carry a Counter, so the reported stays come from them and not
            // from the movers.
            o->AddComponent<Counter>();
        }
        for (int i = 0; i < 100; ++i) Step();  // settle: contacts found, lists grown
    }

    void Step() {
        // Moves the transform and not the body, so the pose sync has real work in each step.
        for (std::size_t i = 0; i < kinematic.size(); ++i) kinematic[i]->SetPosition(Circle(kinematicStart[i], step));
        for (std::size_t i = 0; i < pushed.size(); ++i) {
            // i counts pushed bodies, not movers: entry 0 is mover 1. BareScene fills its list in
            // the same order, so the same mover gets the same force.
            const float a = 0.01f * float(step + int(i));
            pushed[i]->AddForce({std::cos(a) * 5.0f, 0, std::sin(a) * 5.0f});
        }
        // Steps the physics system directly instead of running an engine frame, which keeps other
        // frame work out of the timing.
        physics.PhysicsStep(GameClock::kFixedStep);
        ++step;
    }
};

struct BareScene {
    PhysicsWorld world;
    std::vector<BodyId> kinematic;
    std::vector<Vec3> kinematicStart;
    std::vector<BodyId> pushed;
    int step = 0;

    BareScene() {
        const Layout l = City();
        ColliderDesc ground;
        ground.shape = BoxShape{Vec3{}, {200, 1, 200}};
        ground.pose.position = {0, -0.5f, 0};
        world.AddCollider(ground);
        for (const auto& b : l.buildings) {
            ColliderDesc c;
            c.shape = BoxShape{Vec3{}, b.size};
            c.pose.position = b.center;
            world.AddCollider(c);
        }
        // Creates the body first because the collider needs its id. Sizes are left at the shape
        // defaults.
        const auto addBody = [&](const Vec3& p, bool kin, bool sphere) {
            BodyDesc d;
            d.position = p;
            d.kinematic = kin;
            const BodyId id = world.AddBody(d);
            ColliderDesc c;
            c.body = id;
            // Both branches are wrapped in ShapeDesc because the conditional operator needs one
            // common type.
            c.shape = sphere ? ShapeDesc{SphereShape{}} : ShapeDesc{BoxShape{}};
            world.AddCollider(c);
            return id;
        };
        for (std::size_t i = 0; i < l.movers.size(); ++i) {
            const BodyId id = addBody(l.movers[i], i % 5 == 0, i % 2 == 0);
            if (i % 5 == 0) {
                kinematic.push_back(id);
                kinematicStart.push_back(l.movers[i]);
            } else {
                pushed.push_back(id);
            }
        }
        // The ids are dropped, since nothing drives these balls after they are placed.
        for (const Vec3& p : l.resting) addBody(p, false, true);
        // As many settling steps as ComponentScene runs, so both timings start at the same step
        // number.
        for (int i = 0; i < 100; ++i) Step();
    }

    void Step() {
        for (std::size_t i = 0; i < kinematic.size(); ++i) {
            world.MoveKinematicBody(kinematic[i], {Circle(kinematicStart[i], step), Quat::Identity()});
        }
        for (std::size_t i = 0; i < pushed.size(); ++i) {
            const float a = 0.01f * float(step + int(i));
            world.AddForce(pushed[i], {std::cos(a) * 5.0f, 0, std::sin(a) * 5.0f});
        }
        world.Step(GameClock::kFixedStep);
        ++step;
    }
};

void BM_BareWorldStep(benchmark::State& state) {
    BareScene scene;
    for (auto _ : state) scene.Step();
}
BENCHMARK(BM_BareWorldStep)->Unit(benchmark::kMicrosecond);

void BM_ComponentStep(benchmark::State& state) {
    ComponentScene scene;
    // Read after the constructor, so allocations made while building and settling are not counted.
    const long before = bench::AllocationCount();
    for (auto _ : state) scene.Step();
    state.counters["allocs/step"] =
        benchmark::Counter(double(bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
    long stays = 0;
    for (const auto& o : scene.engine.ActiveScene()->Objects()) {
        // Objects without a Counter yield null here and add nothing.
        if (const auto* c = o->GetComponent<Counter>()) stays += c->stays;
    }
    state.counters["stays/step"] = benchmark::Counter(double(stays), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ComponentStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ms

BENCHMARK_MAIN();
