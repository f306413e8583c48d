// Cost of one fixed physics step in a city scene: 250 static buildings plus 50 moving bodies
// (some kinematic). A bare Bullet world built with the same bodies is the baseline; the engine's
// world adds its pair filter and contact events on top. Target: engine <= 1.3 x bare.
// Also the follow camera's query: a sphere swept from a street point toward where the camera
// wants to be, seeing only static geometry. Target: >= 50k casts per second (20 us each) and no
// allocation.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "AllocationCount.h"
#include "platform/physics/PhysicsWorld.h"

namespace ms {
namespace {

// Builds one scripted city twice, in plain Bullet and in the engine's PhysicsWorld, and compares
// the cost of a step. City() and Movers() compute the layout from indices alone, and PushAt and
// CircleAt compute the motion from a step number, so both scenes get the same input at the same
// step. The benchmarks warm a scene up before timing it. Allocation counts are differences of a
// running total read around the timed loop.
constexpr float kDt = 0.02f;
constexpr int kBuildings = 250;
constexpr int kMovers = 50;
constexpr float kBlock = 8.0f;  // building pitch; streets run between them

struct Building {
    Vec3 center;
    Vec3 size;
};

// Fills a grid 16 wide: 15 full rows and 10 in the last. Building 20 has gx = 4 and gz = 1, so it
// stands at x = -28, z = -52; its height is 4 + 140 % 13 = 14. Placing the centre at half the
// height puts the base at y = 0.
std::vector<Building> City() {
    std::vector<Building> out;
    for (int i = 0; i < kBuildings; ++i) {
        const int gx = i % 16, gz = i / 16;
        const float h = 4.0f + float((i * 7) % 13);
        out.push_back({{(float(gx) - 7.5f) * kBlock, h * 0.5f, (float(gz) - 7.5f) * kBlock}, {5, h, 5}});
    }
    return out;
}

struct Mover {
    Vec3 start;
    bool kinematic;
    bool sphere;
};

// Ten bodies are kinematic and 40 dynamic, and half of each kind are spheres, the rest capsules.
// Mover 23 starts at x = (3 - 5) * 8 + 4 = -12 and z = (2 - 2.5) * 8 + 4 = 0.
std::vector<Mover> Movers() {
    std::vector<Mover> out;
    for (int i = 0; i < kMovers; ++i) {
        // Street crossings sit half a block off the building centres.
        const float x = (float(i % 10) - 5.0f) * kBlock + 0.5f * kBlock;
        const float z = (float(i / 10) - 2.5f) * kBlock + 0.5f * kBlock;
        out.push_back({{x, 1.0f, z}, i % 5 == 0, i % 2 == 0});
    }
    return out;
}

// Same scripted motion for both worlds: dynamic bodies are pushed in a slowly turning direction,
// kinematic ones circle their crossing.
Vec3 PushAt(int i, int step) {
    // Adding the index in radians points the bodies in different directions; a full turn takes
    // about 628 steps. The push keeps a constant size of 12.
    const float a = 0.01f * float(step) + float(i);
    return {12.0f * std::cos(a), 0.0f, 12.0f * std::sin(a)};
}
// Subtracting the radius makes step 0 return the start itself, so the body does not jump on its
// first move. The circle's centre is therefore 3 m to the -x side. At 0.02 rad per step the body
// covers about 0.06 m each step, or 3 m/s.
Vec3 CircleAt(const Vec3& start, int step) {
    const float a = 0.02f * float(step);
    return start + Vec3{3.0f * std::cos(a) - 3.0f, 0.0f, 3.0f * std::sin(a)};
}

// The baseline world. Bullet keeps plain pointers to bodies and shapes, so this class owns them
// and must hold them for as long as they are in the world.
class BareScene {
public:
    BareScene()
        : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        AddStatic({0, -0.5f, 0}, {200, 1, 200});
        for (const Building& b : City()) AddStatic(b.center, b.size);
        for (const Mover& m : Movers()) {
            // Bullet's capsule height leaves out the round ends: 1.0 plus two radii of 0.4 makes
            // 1.8 overall, the figure EngineScene passes.
            shapes_.push_back(m.sphere ? std::unique_ptr<btCollisionShape>(new btSphereShape(0.5f))
                                       : std::unique_ptr<btCollisionShape>(new btCapsuleShape(0.4f, 1.0f)));
            // Bullet treats mass 0 as immovable by forces, which a kinematic body must be; the
            // flag set below marks it as moved by code.
            const float mass = m.kinematic ? 0.0f : 1.0f;
            btVector3 inertia(0, 0, 0);
            if (!m.kinematic) shapes_.back()->calculateLocalInertia(mass, inertia);
            // With no motion state, the pose comes from the start transform here and, for
            // kinematic bodies, from setWorldTransform in Step.
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shapes_.back().get(), inertia);
            info.m_startWorldTransform.setOrigin(btVector3(m.start.x, m.start.y, m.start.z));
            auto body = std::make_unique<btRigidBody>(info);
            if (m.kinematic) {
                body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            }
            world_.addRigidBody(body.get());
            // Keeps Bullet from putting these bodies to sleep, since they are moved from outside
            // the simulation.
            if (m.kinematic) body->setActivationState(DISABLE_DEACTIVATION);
            movers_.push_back(std::move(body));
        }
    }
    // Takes the bodies out while they still exist: the vectors owning them are declared after the
    // world and so are destroyed before it, which would leave it with dangling pointers. Going
    // from the last index down keeps the remaining indices valid.
    ~BareScene() {
        for (int i = world_.getNumCollisionObjects() - 1; i >= 0; --i) {
            world_.removeCollisionObject(world_.getCollisionObjectArray()[i]);
        }
    }

    void Step() {
        const auto movers = Movers();
        for (std::size_t i = 0; i < movers_.size(); ++i) {
            btRigidBody& b = *movers_[i];
            if (movers[i].kinematic) {
                const Vec3 p = CircleAt(movers[i].start, step_);
                b.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            } else {
                const Vec3 f = PushAt(int(i), step_);
                b.applyCentralForce(btVector3(f.x, f.y, f.z));
                // Applying a force does not wake a sleeping body in Bullet, so it is woken
                // explicitly.
                b.activate();
            }
        }
        // Zero substeps makes Bullet advance once by exactly kDt instead of collecting time into
        // fixed substeps.
        world_.stepSimulation(kDt, 0, kDt);
        ++step_;
    }

private:
    void AddStatic(const Vec3& center, const Vec3& size) {
        // Bullet boxes take half extents, hence the 0.5 on the full size.
        shapes_.push_back(std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f));
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shapes_.back().get());
        info.m_startWorldTransform.setOrigin(btVector3(center.x, center.y, center.z));
        statics_.push_back(std::make_unique<btRigidBody>(info));
        world_.addRigidBody(statics_.back().get());
    }

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btRigidBody>> statics_;
    std::vector<std::unique_ptr<btRigidBody>> movers_;
    int step_ = 0;
};

// The same city in the engine's world. Buildings and ground are colliders with no body; movers are
// a body plus a collider tied to it by id.
class EngineScene {
public:
    EngineScene() {
        ColliderDesc ground;
        ground.shape = BoxShape{Vec3{}, {200, 1, 200}};
        ground.pose.position = {0, -0.5f, 0};
        world_.AddCollider(ground);
        for (const Building& b : City()) {
            ColliderDesc c;
            c.shape = BoxShape{Vec3{}, b.size};
            c.pose.position = b.center;
            world_.AddCollider(c);
        }
        for (const Mover& m : Movers()) {
            BodyDesc d;
            d.position = m.start;
            d.kinematic = m.kinematic;
            // Matches Bullet's own default, which BareScene leaves in place, so both worlds damp
            // spin alike.
            d.angularDamping = 0.0f;
            const BodyId id = world_.AddBody(d);
            ColliderDesc c;
            c.body = id;
            if (m.sphere) {
                c.shape = SphereShape{Vec3{}, 0.5f};
            } else {
                c.shape = CapsuleShape{Vec3{}, 0.4f, 1.8f};
            }
            world_.AddCollider(c);
            // Ids are stored in Movers() order, so bodies_[i] and movers_[i] describe the same
            // mover in Step.
            bodies_.push_back(id);
        }
        movers_ = Movers();
    }

    // One engine step plus reading every event, as the component layer would.
    std::size_t Step() {
        for (std::size_t i = 0; i < bodies_.size(); ++i) {
            if (movers_[i].kinematic) {
                world_.MoveKinematicBody(bodies_[i], {CircleAt(movers_[i].start, step_), Quat::Identity()});
            } else {
                world_.AddForce(bodies_[i], PushAt(int(i), step_));
            }
        }
        world_.Step(kDt);
        ++step_;
        std::size_t seen = 0;
        // The weight depends on the phase, so the loop really reads each event. An Enter counts as
        // 2, which makes the sum a weighted figure and not a plain number of events.
        for (const ContactEvent& e : world_.Contacts()) seen += e.phase == ContactPhase::Enter ? 2 : 1;
        return seen;
    }

    const PhysicsWorld& World() const { return world_; }

private:
    PhysicsWorld world_;
    std::vector<BodyId> bodies_;
    std::vector<Mover> movers_;
    int step_ = 0;
};

// 200 steps are 4 s of simulated time.
constexpr int kWarmup = 200;

void BM_BareBulletStep(benchmark::State& state) {
    BareScene scene;
    for (int i = 0; i < kWarmup; ++i) scene.Step();
    for (auto _ : state) scene.Step();
}
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMicrosecond);

void BM_PhysicsWorldStep(benchmark::State& state) {
    EngineScene scene;
    for (int i = 0; i < kWarmup; ++i) scene.Step();
    // Read after the warm-up, so building the scene and early growth of lists are left out.
    const long before = bench::AllocationCount();
    std::size_t events = 0;
    for (auto _ : state) events += scene.Step();
    state.counters["events_per_step"] = benchmark::Counter(double(events), benchmark::Counter::kAvgIterations);
    state.counters["allocs_per_step"] =
        benchmark::Counter(double(bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsWorldStep)->Unit(benchmark::kMicrosecond);

// Both worlds stepped alternately in one loop, so machine noise hits both alike.
void BM_SideBySide(benchmark::State& state) {
    BareScene bare;
    EngineScene engine;
    for (int i = 0; i < kWarmup; ++i) {
        bare.Step();
        engine.Step();
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration bareTime{}, engineTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        bare.Step();
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(engine.Step());
        const auto t2 = Clock::now();
        // Each world gets its own sum, because the time the library reports for this benchmark
        // covers both steps.
        bareTime += t1 - t0;
        engineTime += t2 - t1;
    }
    const double n = double(state.iterations());
    const double bareUs = std::chrono::duration<double, std::micro>(bareTime).count() / n;
    const double engineUs = std::chrono::duration<double, std::micro>(engineTime).count() / n;
    state.counters["bare_us"] = bareUs;
    state.counters["engine_us"] = engineUs;
    // A bare step of 100 us and an engine step of 125 us would give 1.25.
    state.counters["ratio"] = engineUs / bareUs;
}
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Casts from points along the streets (between the building rows) back and up, as the camera does;
// many of them run into a building.
void BM_CameraSphereCast(benchmark::State& state) {
    EngineScene scene;
    for (int i = 0; i < kWarmup; ++i) scene.Step();
    QueryFilter staticOnly;
    staticOnly.hitTriggers = false;
    staticOnly.hitKinematicBodies = false;
    staticOnly.hitDynamicBodies = false;
    constexpr int kCasts = 64;
    std::size_t hits = 0;
    const long before = bench::AllocationCount();
    for (auto _ : state) {
        for (int i = 0; i < kCasts; ++i) {
            const float a = float(i) * 0.7f;
            // An 8 x 8 grid of start points: cast 10 has column 2 and row 1, so it starts at x =
            // -8, z = -20. The + 4 puts x midway between building columns.
            const Vec3 look{(float(i % 8) - 3.5f) * kBlock + 4.0f, 2.9f, (float(i / 8) - 3.5f) * kBlock};
            // The direction turns by 0.7 rad from cast to cast. The offset is 9 m level and 3.8 m
            // up, so the sweep is about 9.77 m long.
            const Vec3 back{-std::sin(a) * 9.0f, 3.8f, -std::cos(a) * 9.0f};
            hits += scene.World().SphereCast(look, 0.5f, back, back.Length(), staticOnly).has_value();
        }
    }
    // One iteration makes 64 casts, so the reported time is for 64: 20 us per cast corresponds to
    // 1280 us here.
    const double casts = double(state.iterations()) * kCasts;
    state.SetItemsProcessed(std::int64_t(casts));  // casts per second
    state.counters["hit_share"] = double(hits) / casts;
    state.counters["allocs_per_cast"] = double(bench::AllocationCount() - before) / casts;
}
BENCHMARK(BM_CameraSphereCast)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ms

BENCHMARK_MAIN();
