// Cost of one fixed step of a city level as the engine runs it, against the same bodies in a bare
// Bullet world. The city: a ground box, 250 static buildings on a grid, 50 bodies in the streets
// (10 kinematic ones moved by code every step, 20 balls pushed around so they roll into walls, 20
// capsules dropped again and again) and 30 navmesh agents walking to far corners of the city.
//
// Engine step: PhysicsSystem::PhysicsStep (pose sync, Bullet, contact dispatch to hook components)
// plus the navigation system's agent update. Bare step: btDiscreteDynamicsWorld::stepSimulation.
// Both run in the same loop, alternating which goes first, so machine noise hits them alike.
// Target: engine / bare <= 1.3.
//
// BM_WorldStepWithTruck adds the monster truck driving through the streets among those bodies: on
// the engine side the level's VehicleController on a Rigidbody, on the bare side a btRaycastVehicle
// with the same wheels and springs, both given the same pedal and steering each step.
//
// Traffic step: one engine frame of a 7 x 7 grid of two-way streets (48 apart, as the district's)
// with N traffic cars driven by a TrafficSpawner on physics bodies, for N = 0, 15, 30, 60 and 120:
// frame_us per frame and us_per_car, the frame less the empty streets' frame, per car. The spawner's
// own share grows linearly in the cars: no search over all cars per car, no allocation per step.

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/animationcomp/AnimationTypes.h"
#include "platform/navigationcomp/NavigationTypes.h"
#include "platform/standins/StandInTypes.h"
#include "platform/navigationcomp/NavMeshAgent.h"
#include "platform/navigationcomp/NavigationSystem.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/CapsuleCollider.h"
#include "platform/physicscomp/Physics.h"
#include "platform/physicscomp/PhysicsSystem.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/physicscomp/SphereCollider.h"
#include "platform/standins/VehicleController.h"
#include "platform/core/Input.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include "platform/traffic/RoadTable.h"
#include "platform/traffic/TrafficCar.h"
#include "platform/traffic/TrafficSpawner.h"
#include "platform/traffic/TrafficTypes.h"

namespace ms {
namespace {

constexpr float kStep = 0.02f;
constexpr int kBuildings = 250;
constexpr int kGrid = 16;  // buildings per row
constexpr float kBlock = 8.0f;
constexpr float kGround = 140.0f;
constexpr int kKinematic = 10;
constexpr int kRolling = 20;
constexpr int kFalling = 20;
constexpr int kAgents = 30;
constexpr int kDropEvery = 5;  // steps between two capsule drops (each capsule every 100 steps)
constexpr float kDropHeight = 5.0f;
constexpr float kRadius = 0.5f;
constexpr float kCapsuleHeight = 2.0f;
constexpr float kAngularDrag = 0.05f;  // the Rigidbody default, as damping below

struct Box {
    Vec3 center, size;
};

// The level's truck: mass, body box, four wheels and springs as in GamePlay.json's /Bike.
constexpr float kTruckMass = 1200.0f;
constexpr float kWheelRadius = 1.0f;
constexpr float kRestLength = 0.9f;
constexpr float kStiffness = 12.0f;
// An open lot beside the city, in the same world as its bodies: the streets between the buildings
// are narrower than the truck, and a truck wedged against a wall would only time a resting body.
const Box kLot{{110.0f, -0.5f, 0.0f}, {80.0f, 1.0f, 300.0f}};
const Vec3 kTruckStart{110.0f, 0.2f, -140.0f};
constexpr float kLotEnd = 140.0f;  // past it, both sides put the truck back at the start
const Vec3 kWheels[4] = {{-1.45f, 1.7f, 1.75f}, {1.45f, 1.7f, 1.75f}, {-1.45f, 1.7f, -1.75f}, {1.45f, 1.7f, -1.75f}};
// Full throttle down the lot, weaving a little, put back at the start when it has crossed it.
float SteerAt(int step) { return 0.15f * std::sin(float(step) * 0.013f); }
bool OffTheLot(float x, float z) { return std::abs(x - kTruckStart.x) > 35.0f || z > kLotEnd; }

// Counts the contact callbacks it gets, so the dispatch has real receivers.
class ContactCounter : public Component {
    MS_COMPONENT(ContactCounter, Component)
public:
    static void Bind(TypeBuilder<ContactCounter>&) {}
    void OnCollisionEnter(const Contact&) override { ++count; }
    void OnCollisionStay(const Contact&) override { ++count; }
    void OnCollisionExit(const Contact&) override { ++count; }
    long count = 0;
};

// Street crossings lie between the buildings, on multiples of the block size.
Vec3 Crossing(int i, float y) {
    const int n = kGrid - 1;
    return {(float(i % n) - 7.0f) * kBlock, y, (float((i / n) % n) - 7.0f) * kBlock};
}

std::vector<Box> Buildings() {
    std::vector<Box> out;
    for (int i = 0; i < kBuildings; ++i) {
        const int gx = i % kGrid, gz = i / kGrid;
        const float h = 4.0f + float((i * 7) % 13);
        out.push_back({{(float(gx) - 7.5f) * kBlock, h * 0.5f, (float(gz) - 7.5f) * kBlock}, {5, h, 5}});
    }
    return out;
}

// Where the bodies start: spread over the crossings, away from each other.
Vec3 KinematicStart(int i) { return Crossing(i * 17 + 3, 1.0f); }
Vec3 RollingStart(int i) { return Crossing(i * 11 + 5, kRadius); }
Vec3 FallingStart(int i) { return Crossing(i * 13 + 1, kDropHeight + float(i % 4)); }
// A kinematic body drives a small loop around its crossing.
Vec3 KinematicAt(int i, int step) {
    const float a = 0.04f * float(step) + float(i);
    return KinematicStart(i) + Vec3{1.2f * std::cos(a), 0.0f, 1.2f * std::sin(a)};
}
Vec3 PushAt(int i, int step) {
    const float a = 0.01f * float(step) + 0.7f * float(i);
    return {std::cos(a) * 4.0f, 0.0f, std::sin(a) * 4.0f};
}
// The capsule dropped at this step (or -1), every kDropEvery steps in turn.
int DropAt(int step) { return step % kDropEvery == 0 ? (step / kDropEvery) % kFalling : -1; }

// A fixed sequence of far crossings, the same on every run.
class Destinations {
public:
    Vec3 Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return Crossing(int(state_ >> 8) % ((kGrid - 1) * (kGrid - 1)), 0.0f);
    }

private:
    std::uint32_t state_ = 12345u;
};

struct EngineCity {
    // The engine goes last: scenes let go of components before the systems they joined.
    PhysicsSystem physics;
    NavigationSystem navigation;
    Engine engine{1};
    std::vector<Transform*> kinematic;
    std::vector<Rigidbody*> rolling;
    std::vector<Transform*> falling;
    std::vector<NavMeshAgent*> agents;
    Destinations destinations;
    int step = 0;
    long arrivals = 0;
    VehicleController* truck = nullptr;
    double truckTravel = 0;  // summed |speed| x step, to show it really drives

    explicit EngineCity(bool withTruck = false) {
        RegisterPhysicsTypes();
        RegisterAnimationTypes();
        RegisterNavigationTypes();
        RegisterStandInTypes();
        RegisterComponent<ContactCounter>();
        engine.AddSystem(&physics);
        engine.AddSystem(&navigation);

        // Built first and then switched to, as a level load does: the navmesh is made before the
        // objects wake.
        auto scene = std::make_unique<Scene>("city");
        scene->BeginBuild();
        GameObject* ground = scene->CreateObject("Ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {kGround, 1, kGround};
        for (const Box& b : Buildings()) {
            GameObject* o = scene->CreateObject("Building");
            o->transform().SetPosition(b.center);
            o->AddComponent<BoxCollider>()->size = b.size;
        }
        for (int i = 0; i < kKinematic; ++i) {
            GameObject* o = scene->CreateObject("Patrol");
            o->transform().SetPosition(KinematicStart(i));
            o->AddComponent<Rigidbody>()->isKinematic = true;
            o->AddComponent<SphereCollider>();
            o->AddComponent<ContactCounter>();
            kinematic.push_back(&o->transform());
        }
        for (int i = 0; i < kRolling; ++i) {
            GameObject* o = scene->CreateObject("Ball");
            o->transform().SetPosition(RollingStart(i));
            rolling.push_back(o->AddComponent<Rigidbody>());
            o->AddComponent<SphereCollider>();
            o->AddComponent<ContactCounter>();
        }
        for (int i = 0; i < kFalling; ++i) {
            GameObject* o = scene->CreateObject("Crate");
            o->transform().SetPosition(FallingStart(i));
            o->AddComponent<Rigidbody>();
            o->AddComponent<CapsuleCollider>();  // radius 0.5, height 2, upright
            o->AddComponent<ContactCounter>();
            falling.push_back(&o->transform());
        }
        for (int i = 0; i < kAgents; ++i) {
            GameObject* o = scene->CreateObject("Walker");
            o->transform().SetPosition(Crossing(i * 7 + 2, 0.0f));
            agents.push_back(o->AddComponent<NavMeshAgent>());
        }
        if (withTruck) {
            GameObject* lot = scene->CreateObject("Lot");
            lot->transform().SetPosition(kLot.center);
            lot->AddComponent<BoxCollider>()->size = kLot.size;
            GameObject* o = scene->CreateObject("Truck");
            o->transform().SetPosition(kTruckStart);
            o->AddComponent<Rigidbody>()->mass = kTruckMass;
            auto* box = o->AddComponent<BoxCollider>();
            box->center = {0, 2.0f, 0};
            box->size = {3.8f, 1.5f, 5.6f};
            truck = o->AddComponent<VehicleController>();
            truck->frontWheels = {kWheels[0], kWheels[1]};
            truck->rearWheels = {kWheels[2], kWheels[3]};
            truck->wheelRadius = kWheelRadius;
            truck->suspensionRestLength = kRestLength;
            truck->suspensionStiffness = kStiffness;
            truck->suspensionTravel = 0.6f;
        }
        engine.SetScene(std::move(scene));
        for (NavMeshAgent* a : agents) a->SetDestination(destinations.Next());
    }

    bool Ready() const {
        if (!navigation.Mesh()) return false;
        for (const NavMeshAgent* a : agents) {
            if (!a->isOnNavMesh) return false;
        }
        return true;
    }

    void Step() {
        for (int i = 0; i < kKinematic; ++i) kinematic[std::size_t(i)]->SetPosition(KinematicAt(i, step));
        for (int i = 0; i < kRolling; ++i) rolling[std::size_t(i)]->AddForce(PushAt(i, step));
        if (const int d = DropAt(step); d >= 0) falling[std::size_t(d)]->SetPosition(FallingStart(d));
        if (truck) {
            Input::SetButton("Accelerate", true);
            Input::SetAxis("Horizontal", SteerAt(step));
            engine.Clock().SetInFixedStep(true);  // as the frame does around fixed updates
            truck->FixedUpdate();
            engine.Clock().SetInFixedStep(false);
            truckTravel += std::abs(truck->forwardSpeed) * kStep;
            Transform& t = truck->transform();
            if (OffTheLot(t.position().x, t.position().z)) {
                t.SetPositionAndRotation(kTruckStart, Quat::Identity());
                auto* rb = truck->GetComponent<Rigidbody>();
                rb->SetVelocity({});
                rb->SetAngularVelocity({});
            }
        }
        physics.PhysicsStep(kStep);
        navigation.Navigate(kStep);
        for (NavMeshAgent* a : agents) {
            if (!a->hasPath) {
                a->SetDestination(destinations.Next());
                ++arrivals;
            }
        }
        ++step;
    }

    long Contacts() const {
        long n = 0;
        for (const auto& o : engine.ActiveScene()->Objects()) {
            if (const auto* c = o->GetComponent<ContactCounter>()) n += c->count;
        }
        return n;
    }
};

// The same bodies made with Bullet's own API, set up the way Bullet's examples do.
struct BareCity {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btRigidBody*> kinematic, rolling, falling;
    int step = 0;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> truck;
    float truckSteer = 0.0f;
    double truckTravel = 0;

    explicit BareCity(bool withTruck = false) {
        world.setGravity({0, -9.81f, 0});
        AddStatic({{0, -0.5f, 0}, {kGround, 1, kGround}});
        for (const Box& b : Buildings()) AddStatic(b);
        btCollisionShape* sphere = Keep(std::make_unique<btSphereShape>(kRadius));
        btCollisionShape* capsule = Keep(std::make_unique<btCapsuleShape>(kRadius, kCapsuleHeight - 2 * kRadius));
        for (int i = 0; i < kKinematic; ++i) {
            btRigidBody* b = AddBody(sphere, 0.0f, KinematicStart(i));
            b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            b->setActivationState(DISABLE_DEACTIVATION);
            kinematic.push_back(b);
        }
        for (int i = 0; i < kRolling; ++i) rolling.push_back(AddBody(sphere, 1.0f, RollingStart(i)));
        for (int i = 0; i < kFalling; ++i) falling.push_back(AddBody(capsule, 1.0f, FallingStart(i)));
        if (withTruck) AddTruck();
    }

    void AddTruck() {
        AddStatic(kLot);
        auto compound = std::make_unique<btCompoundShape>();
        btCollisionShape* box = Keep(std::make_unique<btBoxShape>(btVector3(1.9f, 0.75f, 2.8f)));
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), {0, 2.0f, 0}), box);
        btRigidBody* body = AddBody(Keep(std::move(compound)), kTruckMass, kTruckStart);
        body->setActivationState(DISABLE_DEACTIVATION);
        raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
        btRaycastVehicle::btVehicleTuning tuning;
        tuning.m_suspensionStiffness = kStiffness;
        tuning.m_maxSuspensionTravelCm = 60.0f;
        tuning.m_frictionSlip = 2.0f;
        tuning.m_maxSuspensionForce = 5.0f * kTruckMass * 9.81f / 4.0f;
        truck = std::make_unique<btRaycastVehicle>(tuning, body, raycaster.get());
        truck->setCoordinateSystem(0, 1, 2);
        for (int i = 0; i < 4; ++i) {
            const Vec3& w = kWheels[i];
            truck->addWheel({w.x, w.y, w.z}, {0, -1, 0}, {-1, 0, 0}, kRestLength, kWheelRadius, tuning, i < 2);
        }
        world.addAction(truck.get());
    }

    ~BareCity() {
        if (truck) world.removeAction(truck.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }

    btCollisionShape* Keep(std::unique_ptr<btCollisionShape> shape) {
        shapes.push_back(std::move(shape));
        return shapes.back().get();
    }

    void AddStatic(const Box& box) {
        btCollisionShape* shape = Keep(std::make_unique<btBoxShape>(btVector3(box.size.x, box.size.y, box.size.z) * 0.5f));
        AddBody(shape, 0.0f, box.center);
    }

    btRigidBody* AddBody(btCollisionShape* shape, float mass, const Vec3& at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_angularDamping = mass > 0 ? 1.0f - std::exp(-kAngularDrag) : 0.0f;
        info.m_startWorldTransform.setOrigin({at.x, at.y, at.z});
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }

    static void Place(btRigidBody& b, const Vec3& at) {
        btTransform t = b.getWorldTransform();
        t.setOrigin({at.x, at.y, at.z});
        b.setWorldTransform(t);
    }

    void Step() {
        for (int i = 0; i < kKinematic; ++i) Place(*kinematic[std::size_t(i)], KinematicAt(i, step));
        for (int i = 0; i < kRolling; ++i) {
            const Vec3 f = PushAt(i, step);
            rolling[std::size_t(i)]->applyCentralForce({f.x, f.y, f.z});
            rolling[std::size_t(i)]->activate();
        }
        if (const int d = DropAt(step); d >= 0) {
            btRigidBody& b = *falling[std::size_t(d)];
            Place(b, FallingStart(d));
            b.setInterpolationWorldTransform(b.getWorldTransform());
            b.activate();
        }
        if (truck) {
            // The controller's drive: engine force shared by the four wheels, steering eased.
            const float wanted = SteerAt(step) * 32.0f * kDeg2Rad;
            const float most = 120.0f * kDeg2Rad * kStep;
            truckSteer += std::clamp(wanted - truckSteer, -most, most);
            const float speed = truck->getRigidBody()->getLinearVelocity().dot(
                truck->getRigidBody()->getWorldTransform().getBasis().getColumn(2));
            btRigidBody& body = *truck->getRigidBody();
            truckTravel += std::abs(speed) * kStep;
            if (OffTheLot(body.getWorldTransform().getOrigin().x(), body.getWorldTransform().getOrigin().z())) {
                body.setWorldTransform(btTransform(btQuaternion::getIdentity(), {kTruckStart.x, kTruckStart.y, kTruckStart.z}));
                body.setLinearVelocity({0, 0, 0});
                body.setAngularVelocity({0, 0, 0});
            }
            for (int i = 0; i < 4; ++i) {
                truck->applyEngineForce(speed < 25.0f ? kTruckMass * 8.0f / 4.0f : 0.0f, i);
                truck->setBrake(0.0f, i);
                if (i < 2) truck->setSteeringValue(truckSteer, i);
            }
        }
        world.stepSimulation(kStep, 0);
        ++step;
    }
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void WorldStep(benchmark::State& state, bool withTruck) {
    Log::SetStderr(false);
    Input::Reset();
    EngineCity city(withTruck);
    BareCity bare(withTruck);
    if (!city.Ready()) {
        state.SkipWithError("the city has no navmesh or an agent is off it");
        return;
    }
    // Settle: bodies land, contacts and paths exist, lists have grown.
    for (int i = 0; i < 150; ++i) {
        city.Step();
        bare.Step();
    }
    const long contactsBefore = city.Contacts();
    const long arrivalsBefore = city.arrivals;
    double engineSeconds = 0, bareSeconds = 0;
    bool engineFirst = true;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            const Clock::time_point start = Clock::now();
            if (engineFirst == (pass == 0)) {
                city.Step();
                engineSeconds += Seconds(Clock::now() - start);
            } else {
                bare.Step();
                bareSeconds += Seconds(Clock::now() - start);
            }
        }
        engineFirst = !engineFirst;
    }
    const double steps = double(state.iterations());
    state.counters["engine_us"] = 1e6 * engineSeconds / steps;
    state.counters["bare_us"] = 1e6 * bareSeconds / steps;
    state.counters["ratio"] = bareSeconds > 0 ? engineSeconds / bareSeconds : 0.0;
    state.counters["contacts/step"] = double(city.Contacts() - contactsBefore) / steps;
    state.counters["arrivals"] = double(city.arrivals - arrivalsBefore);
    state.counters["manifolds"] = double(bare.dispatcher.getNumManifolds());
    if (city.truck) state.counters["truck_m_per_s"] = city.truckTravel / (kStep * city.step);
    if (bare.truck) state.counters["bare_truck_m_per_s"] = bare.truckTravel / (kStep * bare.step);
    Input::Reset();
}

void BM_WorldStep(benchmark::State& state) { WorldStep(state, false); }
void BM_WorldStepWithTruck(benchmark::State& state) { WorldStep(state, true); }
BENCHMARK(BM_WorldStep)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK(BM_WorldStepWithTruck)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// A grid of two-way streets with `cars` traffic cars on it, run frame by frame as the game runs.
struct TrafficCity {
    static constexpr int kSide = 7;
    static constexpr float kSpacing = 48.0f;

    PhysicsSystem physics;
    RoadTable roads;
    Engine engine{1};

    explicit TrafficCity(int cars) {
        RegisterPhysicsTypes();
        RegisterTrafficTypes();
        engine.AddSystem(&physics);
        engine.Services().Register(&roads);
        RoadNetwork net;
        std::string error;
        if (!RoadNetwork::Parse(GridText(), "roads/Grid.json", net, error)) throw std::runtime_error(error);
        roads.Add("Grid", std::move(net));

        auto scene = std::make_unique<Scene>("traffic");
        scene->BeginBuild();
        GameObject* ground = scene->CreateObject("Ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {400, 1, 400};
        GameObject* parking = scene->CreateObject("Parking");
        parking->transform().SetPosition({0, -20, 0});
        GameObject* traffic = scene->CreateObject("Traffic");
        auto* spawner = traffic->AddComponent<TrafficSpawner>();
        spawner->roads = "Grid";
        spawner->parking = Ref<GameObject>(parking);
        for (int i = 0; i < cars; ++i) {
            GameObject* o = scene->CreateObject("Car");
            o->transform().SetPosition({float(i) * 6.0f, -20, 0});
            auto* body = o->AddComponent<Rigidbody>();
            body->mass = 1200;
            body->useGravity = false;
            body->freezePositionY = body->freezeRotationX = body->freezeRotationZ = true;
            // Clear of the ground, as the game's cars are: only cars touch cars.
            auto* box = o->AddComponent<BoxCollider>();
            box->size = {2.0f, 1.0f, 4.4f};
            box->center = {0, 0.8f, 0};
            o->AddComponent<TrafficCar>();
        }
        engine.SetScene(std::move(scene));
    }
    ~TrafficCity() { engine.Services().Unregister(&roads); }

    static std::string GridText() {
        auto name = [](int x, int z) { return "\"J" + std::to_string(x) + std::to_string(z) + "\""; };
        std::string junctions, streets;
        for (int x = 0; x < kSide; ++x) {
            for (int z = 0; z < kSide; ++z) {
                const float px = (float(x) - 3) * kSpacing, pz = (float(z) - 3) * kSpacing;
                junctions += std::string(junctions.empty() ? "" : ",") + "{\"name\": " + name(x, z) + ", \"position\": [" +
                             std::to_string(px) + ", 0, " + std::to_string(pz) + "]}";
                if (x + 1 < kSide) streets += std::string(streets.empty() ? "" : ",") + "{\"from\": " + name(x, z) + ", \"to\": " + name(x + 1, z) + "}";
                if (z + 1 < kSide) streets += std::string(streets.empty() ? "" : ",") + "{\"from\": " + name(x, z) + ", \"to\": " + name(x, z + 1) + "}";
            }
        }
        return "{\"junctions\": [" + junctions + "], \"roads\": [" + streets + "]}";
    }

    void Frame() { engine.Frame(GameClock::kFixedStep); }
};

double EmptyStreetsFrameMicros() {
    static const double micros = [] {
        TrafficCity city(0);
        for (int i = 0; i < 60; ++i) city.Frame();
        constexpr int kFrames = 3000;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i) city.Frame();
        return 1e6 * Seconds(std::chrono::steady_clock::now() - start) / kFrames;
    }();
    return micros;
}

void BM_TrafficStep(benchmark::State& state) {
    Log::SetStderr(false);
    const int cars = int(state.range(0));
    const double empty = EmptyStreetsFrameMicros();
    TrafficCity city(cars);
    // Settle: every car on the road and up to speed, queues formed at the junctions.
    for (int i = 0; i < 600; ++i) city.Frame();
    const TrafficSpawner* spawner = city.engine.ActiveScene()->FindFirstOfType<TrafficSpawner>();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) city.Frame();
    const double frame = 1e6 * Seconds(std::chrono::steady_clock::now() - start) / double(state.iterations());
    state.counters["frame_us"] = frame;
    state.counters["us_per_car"] = cars > 0 ? (frame - empty) / cars : 0.0;
    state.counters["driving"] = spawner ? spawner->DrivingCount() : 0;
}
BENCHMARK(BM_TrafficStep)->Arg(0)->Arg(15)->Arg(30)->Arg(60)->Arg(120)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace ms

BENCHMARK_MAIN();
