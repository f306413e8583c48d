#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "BotFixture.h"
#include "CaseName.h"
#include "TempDir.h"
#include "app/GameSession.h"
#include "bot/Autoplayer.h"
#include "enemies/CarDamage.h"
#include "level/GameManager.h"
#include "level/LevelStats.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/traffic/TrafficCar.h"
#include "platform/traffic/TrafficSpawner.h"
#include "platform/view/MeshRenderer.h"
#include "player/PlayerShootingControls.h"
#include "ui/UIManager.h"

namespace ms::test {
namespace {

// The bot's session, with the traffic cars in reach.
struct TrafficSession : BotSession {
    using BotSession::BotSession;

    void Run(double seconds) {
        for (long long f = 0; f < static_cast<long long>(seconds / kDt); ++f) session->Frame(kDt);
    }
    std::vector<TrafficCar*> Cars() {
        std::vector<Component*> found;
        session->engine().ActiveScene()->FindAllOfType(TrafficCar::StaticType(), true, found);
        std::vector<TrafficCar*> cars;
        for (Component* c : found) cars.push_back(static_cast<TrafficCar*>(c));
        return cars;
    }
};

bool OnRoad(const TrafficCar& c) { return c.state == TrafficCar::kDriving || c.state == TrafficCar::kCrossing; }

// Spare cars, and restored wrecks the spawner has not put away yet, wait together at the parking place.
bool InTraffic(const TrafficCar& c, const Vec3& parking) {
    return c.gameObject().activeInHierarchy() && c.state != TrafficCar::kParked && (c.transform().position() - parking).Length() > 1.0f;
}

std::string Where(const Vec3& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.z) + ")"; }
std::string Where(const TrafficCar& c) { return Where(c.transform().position()) + " facing " + Where(c.transform().forward()); }

// Two cars' footprints (rectangles on the ground) overlap: separating-axis test on their four axes.
bool Overlap(const TrafficCar& a, const TrafficCar& b) {
    auto axes = [](const TrafficCar& c, Vec3& f, Vec3& r) {
        f = c.transform().forward();
        f.y = 0;
        f = f.Normalized();
        r = Vec3{f.z, 0, -f.x};
    };
    Vec3 fa, ra, fb, rb;
    axes(a, fa, ra);
    axes(b, fb, rb);
    Vec3 d = b.transform().position() - a.transform().position();
    d.y = 0;
    for (const Vec3& axis : {fa, ra, fb, rb}) {
        auto reach = [&](const TrafficCar& c, const Vec3& f, const Vec3& r) {
            return std::abs(Dot(f, axis)) * c.length * 0.5f + std::abs(Dot(r, axis)) * c.width * 0.5f;
        };
        if (std::abs(Dot(d, axis)) >= reach(a, fa, ra) + reach(b, fb, rb)) return false;
    }
    return true;
}

struct RunCase {
    const char* name;
    int level;
    std::uint32_t seed;
};

struct TrafficRun : ::testing::TestWithParam<RunCase> {};

TEST_P(TrafficRun, TenMinutesWithTheBotNoOverlapNoLockUpAndEveryWreckReturns) {
    TrafficSession run(GetParam().level, GetParam().seed);
    run.Run(8.0);  // the story and objective screens
    std::vector<TrafficCar*> cars = run.Cars();
    ASSERT_GE(cars.size(), 20u);
    ASSERT_LE(cars.size(), 40u);

    std::map<const TrafficCar*, double> stillSince, wreckedAt;
    double worstStill = 0, worstReturn = 0;
    int returned = 0, overlaps = 0;
    double nextKill = 20.0;
    const double start = Time::time();
    Ref<TrafficSpawner> spawner(TrafficSpawner::Find());
    Vec3 parking = spawner->ParkingPosition();
    // Every 20 s a car is destroyed, so that wrecks block lanes and parked cars come back. Result
    // screens stop the clock and the bot then restarts or goes on: game time is counted, and the
    // cars are looked up again in each new scene.
    while (Time::time() - start < 600.0) {
        run.session->Frame(kDt);
        const double now = Time::time();
        // The scene being left still holds its cars until the end of the switch: only the active
        // scene's spawner and cars are looked at.
        TrafficSpawner* live = TrafficSpawner::Find();
        if (live && live->gameObject().IsPendingRemoval()) live = nullptr;
        if (live != spawner.Get()) {
            spawner = Ref<TrafficSpawner>(live);
            cars.clear();
            if (!live) continue;
            cars = run.Cars();
            parking = live->ParkingPosition();
            stillSince.clear();
            // Cars destroyed in the last scene had no time to come back there.
            wreckedAt.clear();
        }
        if (now - start >= nextKill && GameManager::instance.Get() && GameManager::instance->levelStats.Get()) {
            nextKill += 20.0;
            for (TrafficCar* c : cars) {
                if (OnRoad(*c) && !wreckedAt.count(c)) {
                    c->GetComponentInChildren<CarDamage>()->ReduceEnemyHealth(100.0f);
                    wreckedAt[c] = now;
                    break;
                }
            }
        }
        for (std::size_t i = 0; i < cars.size(); ++i) {
            const TrafficCar& a = *cars[i];
            if (!InTraffic(a, parking)) continue;
            for (std::size_t k = i + 1; k < cars.size(); ++k) {
                const TrafficCar& b = *cars[k];
                if (InTraffic(b, parking) && Overlap(a, b)) {
                    if (++overlaps <= 3) ADD_FAILURE() << a.name() << " overlaps " << b.name() << " at t=" << now - start << " (states " << a.state << "/" << b.state << ", lanes "
                                                 << a.lane << "/" << b.lane << ", at " << a.distance << "/" << b.distance << ", bodies " << Where(a) << "/" << Where(b) << ", road places "
                                                 << Where(a.RoadPosition()) << "/" << Where(b.RoadPosition()) << ")";
                }
            }
            // Standing still is fine for a while (a queue, a wreck, the player in the way), never for good.
            if (OnRoad(a) && a.speed < 0.05f) {
                const double since = stillSince.try_emplace(&a, now).first->second;
                if (now - since >= 60.0 && worstStill < 60.0) {
                    ADD_FAILURE() << a.name() << " has stood still since t=" << since - start << " (state " << a.state << ", lane " << a.lane << " at "
                                  << a.distance << ", body at " << a.transform().position().x << "," << a.transform().position().z << ")";
                }
                worstStill = std::max(worstStill, now - since);
            } else {
                stillSince.erase(&a);
            }
            const auto w = wreckedAt.find(&a);
            if (w != wreckedAt.end() && OnRoad(a) && now - w->second > 3.5) {
                worstReturn = std::max(worstReturn, now - w->second);
                ++returned;
                wreckedAt.erase(w);
            }
        }
    }
    EXPECT_EQ(overlaps, 0);
    EXPECT_LT(worstStill, 60.0) << "a car stood still for good";
    EXPECT_GE(returned, 15);
    for (const auto& [car, at] : wreckedAt) {
        EXPECT_LT(Time::time() - at, 60.0) << car->name() << ", destroyed at " << at - start << ", never came back";
    }
    EXPECT_LT(worstReturn, 60.0);
}

const RunCase kRuns[] = {{"FirstLevelSeed3", 1, 3}, {"LastLevelSeed7", 10, 7}};
INSTANTIATE_TEST_SUITE_P(Runs, TrafficRun, ::testing::ValuesIn(kRuns), CaseName());

// A car of the district under the player's fire: the four-bullet kill, the 3 s burnt stop and the
// return to parking with full health, and a missile's 50 with no second points.
struct DistrictCar : ::testing::Test {
    void SetUp() override {
        run.Run(8.0);
        for (TrafficCar* c : run.Cars()) {
            if (OnRoad(*c)) {
                car = c;
                break;
            }
        }
        ASSERT_NE(car, nullptr);
        health = car->GetComponentInChildren<CarDamage>();
        ASSERT_NE(health, nullptr);
        run.Run(2.0);  // its trigger volume is on from 2 s after its start
    }
    const Material* Look() const { return health->GetComponent<MeshRenderer>()->materials[0].Get(); }

    TrafficSession run{1, 5};
    TrafficCar* car = nullptr;
    CarDamage* health = nullptr;
};

TEST_F(DistrictCar, FourBulletsOfTenDestroyItThenItStandsBurntForThreeSecondsAndParksRestored) {
    const Material* own = Look();
    const int points = UIManager::instance->currentPoints;
    for (int i = 0; i < 3; ++i) health->ReduceEnemyHealth(10.0f);
    EXPECT_FALSE(health->dead);
    EXPECT_EQ(UIManager::instance->currentPoints, points);
    health->ReduceEnemyHealth(10.0f);
    EXPECT_TRUE(health->dead);
    EXPECT_EQ(UIManager::instance->currentPoints, points + health->destroyPoints);
    EXPECT_TRUE(car->Body()->isKinematic);
    EXPECT_NE(Look(), own);
    EXPECT_EQ(Look(), health->damageMat[0].Get());

    const Vec3 where = car->transform().position();
    run.Run(2.9);
    EXPECT_EQ(car->state, TrafficCar::kWrecked);
    EXPECT_LT((car->transform().position() - where).Length(), 0.01f) << "a wreck does not move";
    EXPECT_NE(Look(), own);

    run.Run(0.15);
    EXPECT_FALSE(health->dead);
    EXPECT_FLOAT_EQ(health->health, 40.0f);
    EXPECT_EQ(Look(), own);
    EXPECT_FALSE(car->Body()->isKinematic);
    EXPECT_EQ(car->state, TrafficCar::kParked);
    EXPECT_LT((car->transform().position() - TrafficSpawner::Find()->ParkingPosition()).Length(), 0.01f);
}

// Cars near the player drive on their bodies; far off they go without, posed along their lanes.
TEST_F(DistrictCar, OnlyCarsWithinReachOfThePlayerDriveOnTheirBodies) {
    const TrafficSpawner& spawner = *TrafficSpawner::Find();
    const Vec3 player = run.session->engine().ActiveScene()->FindFirstOfType<PlayerShootingControls>()->transform().position();
    int near = 0, far = 0;
    for (TrafficCar* c : run.Cars()) {
        if (!OnRoad(*c)) continue;
        const float d = std::hypot(c->RoadPosition().x - player.x, c->RoadPosition().z - player.z);
        // A lane is within reach when a junction at either end is: a car 26 from its nearer one.
        if (d < spawner.physicsRadius - 26.0f) {
            ++near;
            EXPECT_TRUE(c->Body()->HasBody()) << c->name() << " at " << d;
        } else if (d > spawner.physicsRadius + 80.0f) {
            ++far;
            EXPECT_FALSE(c->Body()->HasBody()) << c->name() << " at " << d;
            EXPECT_LT((c->transform().position() - c->RoadPosition()).Length(), 0.01f) << c->name();
        }
    }
    EXPECT_GT(near + far, 5);
}

// Area hits find the health on the object of each tagged collider they overlap: a car in the
// stomp's reach goes down with everything else there, and the stomp still reaches the rest.
TEST_F(DistrictCar, TheRobotsStompTakesACarInReach) {
    auto* robot = run.session->engine().ActiveScene()->FindFirstOfType<PlayerShootingControls>();
    ASSERT_NE(robot, nullptr);
    robot->transform().SetPosition(car->transform().position() + Vec3{0, 0, 6});
    run.Run(0.1);  // a car far off has no body until the player comes near
    ASSERT_TRUE(car->Body()->HasBody());
    const int points = UIManager::instance->currentPoints;
    robot->StompDamage();
    EXPECT_TRUE(health->dead);
    EXPECT_GE(UIManager::instance->currentPoints, points + health->destroyPoints);
}

TEST_F(DistrictCar, AMissileTakesFiftyAndASecondWithinThreeSecondsGivesNoMorePoints) {
    GameObject* missile = run.session->engine().ActiveScene()->CreateObject("Missile");
    missile->SetTag("Missile");
    Contact contact;
    contact.gameObject = missile;
    contact.hitObject = missile;
    const int points = UIManager::instance->currentPoints;
    const std::size_t logFrom = Log::LineCount();

    car->OnTriggerEnter(contact);
    EXPECT_FLOAT_EQ(health->health, -10.0f);
    EXPECT_TRUE(health->dead);
    EXPECT_EQ(UIManager::instance->currentPoints, points + health->destroyPoints);
    run.Run(1.0);
    car->OnTriggerEnter(contact);
    EXPECT_FLOAT_EQ(health->health, -60.0f);
    EXPECT_EQ(UIManager::instance->currentPoints, points + health->destroyPoints);
    EXPECT_EQ(Log::CountSince(logFrom, "Reduce Health Car"), 2u);

    // Anything else entering the volume is ignored.
    missile->SetTag("Untagged");
    car->OnTriggerEnter(contact);
    EXPECT_FLOAT_EQ(health->health, -60.0f);
}

}  // namespace
}  // namespace ms::test
