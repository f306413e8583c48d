#include "platform/traffic/TrafficSpawner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/Bind.h"
#include "platform/core/Diagnostic.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physicscomp/Collider.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/standins/MiniMap.h"
#include "platform/traffic/RoadNetwork.h"
#include "platform/traffic/RoadTable.h"
#include "platform/traffic/TrafficCar.h"

namespace ms {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Between a car's bumper and the junction's edge when it waits there.
constexpr float kEdgeMargin = 0.3f;
// How close the player may come to a car's side before it stops for them.
constexpr float kPlayerClearance = 1.2f;
// Pushed further than this off its place on the road, a car holds until its body is back.
constexpr float kHoldDistance = 2.0f;
// Cars slow down through a junction.
constexpr float kTurnSpeedFactor = 0.6f;

Vec3 Bezier(const Vec3 (&p)[3], float t) {
    const float u = 1.0f - t;
    return p[0] * (u * u) + p[1] * (2 * u * t) + p[2] * (t * t);
}

Vec3 BezierTangent(const Vec3 (&p)[3], float t) { return (p[1] - p[0]) * (2 * (1 - t)) + (p[2] - p[1]) * (2 * t); }

Vec3 Flat(Vec3 v) {
    v.y = 0;
    const float len = v.Length();
    return len > 1e-5f ? v / len : Vec3::Forward();
}

// A well-mixed number from a car, a place and a count: traffic chooses its ways from this, never
// from the shared random generator, so that cars on the road leave every other draw of a seed alone.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    std::uint64_t h = (static_cast<std::uint64_t>(a) << 32 | b) ^ (static_cast<std::uint64_t>(c) * 0x9E3779B97F4A7C15ull);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h);
}

float Unit(std::uint32_t h) { return static_cast<float>(h >> 8) / 16777216.0f; }

// Beyond physicsRadius by this much a car lets go of its body.
constexpr float kPhysicsMargin = 20.0f;

float Distance2D(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The speed from which a car can still stop within `room`.
float SpeedFor(float room, float braking) { return room <= 0 ? 0.0f : std::sqrt(2.0f * braking * room); }

}  // namespace

void TrafficSpawner::Bind(TypeBuilder<TrafficSpawner>& t) {
    t.Field("roads", &TrafficSpawner::roads)
     .Field("parking", &TrafficSpawner::parking)
     .Field("player", &TrafficSpawner::player)
     .Field("drivingCars", &TrafficSpawner::drivingCars)
     .Field("sightDistance", &TrafficSpawner::sightDistance)
     .Field("spawnInterval", &TrafficSpawner::spawnInterval)
     .Field("safeGap", &TrafficSpawner::safeGap)
     .Field("lookAhead", &TrafficSpawner::lookAhead)
     .Field("physicsRadius", &TrafficSpawner::physicsRadius);
}

TrafficSpawner* TrafficSpawner::Find() {
    if (!Engine::HasCurrent()) return nullptr;
    Scene* scene = Engine::Current().ActiveScene();
    return scene ? scene->FindFirstOfType<TrafficSpawner>() : nullptr;
}

Vec3 TrafficSpawner::ParkingPosition() const {
    const GameObject* p = parking.Get();
    return p ? p->transform().position() : transform().position();
}

int TrafficSpawner::DrivingCount() const {
    int n = 0;
    for (const Ref<TrafficCar>& r : refs_) {
        const TrafficCar* c = r.Get();
        if (c && (c->state == TrafficCar::kDriving || c->state == TrafficCar::kCrossing)) ++n;
    }
    return n;
}

const TrafficCar* TrafficSpawner::Occupant(int junction) const {
    if (junction < 0 || junction >= static_cast<int>(junctions_.size())) return nullptr;
    const int o = junctions_[static_cast<std::size_t>(junction)].occupant;
    return o < 0 ? nullptr : refs_[static_cast<std::size_t>(o)].Get();
}

void TrafficSpawner::Start() {
    const RoadTable* table = RoadTable::Current();
    network_ = table ? table->Find(roads) : nullptr;
    MS_FAIL_COND(!network_, "TrafficSpawner on '" + name() + "'", "no road network named \"" + roads + "\"; no traffic");
    MS_FAIL_COND(network_->Lanes().empty(), "TrafficSpawner on '" + name() + "'", "road network \"" + roads + "\" has no lanes; no traffic");
    if (Scene* scene = gameObject().scene()) {
        miniMap_ = scene->FindFirstOfType<MiniMap>();
        std::vector<Component*> found;
        scene->FindAllOfType(TrafficCar::StaticType(), true, found);
        refs_.reserve(found.size());
        for (Component* c : found) {
            auto* car = static_cast<TrafficCar*>(c);
            car->slot_ = static_cast<int>(refs_.size());
            refs_.emplace_back(car);
        }
    }
    cars_.assign(refs_.size(), nullptr);
    laneCars_.resize(network_->Lanes().size());
    for (auto& l : laneCars_) l.reserve(refs_.size());
    junctions_.resize(network_->Junctions().size());
    near_.assign(network_->Junctions().size(), 1);
    for (std::size_t j = 0; j < junctions_.size(); ++j) {
        junctions_[j].queue.reserve(network_->Junctions()[j].incoming.size() + 1);
    }
}

bool TrafficSpawner::Resolve() {
    if (!network_) return false;
    for (std::size_t i = 0; i < refs_.size(); ++i) {
        TrafficCar* c = refs_[i].Get();
        if (!c && cars_[i]) {
            // Removed by someone else: its places on the road are freed.
            for (auto& lane : laneCars_) lane.erase(std::remove(lane.begin(), lane.end(), static_cast<int>(i)), lane.end());
            for (auto& j : junctions_) {
                if (j.occupant == static_cast<int>(i)) j.occupant = -1;
                j.queue.erase(std::remove(j.queue.begin(), j.queue.end(), static_cast<int>(i)), j.queue.end());
            }
        }
        cars_[i] = c;
    }
    return true;
}

Vec3 TrafficSpawner::PlayerPosition(bool& known) const {
    const Transform* t = player.Get();
    if (!t) {
        const MiniMap* map = miniMap_.Get();
        t = map ? map->target.Get() : nullptr;
    }
    known = t != nullptr;
    return t ? t->position() : Vec3::Zero();
}

float TrafficSpawner::StopDistance(const TrafficCar& car) const {
    const auto& lane = network_->Lanes()[static_cast<std::size_t>(car.lane)];
    return std::max(car.HalfLength(), lane.length - car.HalfLength() - kEdgeMargin);
}

float TrafficSpawner::EnterDistance(const TrafficCar& car) const { return car.HalfLength() + kEdgeMargin; }

float TrafficSpawner::PlayerGap(const TrafficCar& car, const Vec3& playerPos, bool playerKnown) const {
    if (!playerKnown) return kInfinity;
    const Vec3 rel = playerPos - car.roadPosition_;
    const float ahead = Dot(rel, car.heading_);
    if (ahead <= 0 || ahead > lookAhead + car.HalfLength()) return kInfinity;
    const Vec3 right{car.heading_.z, 0, -car.heading_.x};
    if (std::abs(Dot(rel, right)) > car.width * 0.5f + kPlayerClearance) return kInfinity;
    return ahead - car.HalfLength() - kPlayerClearance;
}

void TrafficSpawner::FixedUpdate() {
    if (!Resolve()) return;
    const float dt = Time::fixedDeltaTime();
    bool playerKnown = false;
    const Vec3 playerPos = PlayerPosition(playerKnown);

    if (!placed_) {
        // At the start nothing has been seen yet: cars go anywhere but right beside the player.
        placed_ = true;
        int budget = drivingCars > 0 ? drivingCars : static_cast<int>(cars_.size());
        for (TrafficCar* car : cars_) {
            if (!car) continue;
            if (budget > 0 && TryPlace(*car, 15.0f, playerPos, playerKnown)) {
                --budget;
            } else {
                car->transform().SetPosition(ParkingPosition());
                Park(*car);
            }
        }
    }

    // A frozen body is a wreck where it stands; once it moves again it has been taken off the road.
    for (TrafficCar* car : cars_) {
        if (!car) continue;
        const Rigidbody* body = car->Body();
        const bool frozen = body && body->isKinematic;
        if ((car->state == TrafficCar::kDriving || car->state == TrafficCar::kCrossing) && frozen) {
            if (car->state == TrafficCar::kDriving && body->HasBody()) {
                // The hit may have shoved it back before it froze: the car behind stops short of
                // the wreck's body, not of the place it was driving to.
                const auto& lane = network_->Lanes()[static_cast<std::size_t>(car->lane)];
                car->distance = std::min(car->distance, Dot(body->position() - lane.start, lane.direction));
            }
            car->state = TrafficCar::kWrecked;
            car->speed = 0;
        } else if (car->state == TrafficCar::kWrecked && !frozen) {
            TakeOffRoad(*car);
            Park(*car);
        }
    }

    UpdatePhysical(playerPos, playerKnown);
    GrantJunctions();

    // Front to back on every lane, so that each car sees where its leader went this step.
    for (std::size_t l = 0; l < laneCars_.size(); ++l) {
        std::vector<int>& lane = laneCars_[l];
        for (std::size_t k = 0; k < lane.size(); ++k) {
            TrafficCar* car = cars_[static_cast<std::size_t>(lane[k])];
            if (car && car->state == TrafficCar::kDriving) Drive(*car, dt, playerPos, playerKnown);
        }
    }
    for (JunctionState& j : junctions_) {
        if (j.occupant < 0) continue;
        TrafficCar* car = cars_[static_cast<std::size_t>(j.occupant)];
        if (car && car->state == TrafficCar::kCrossing) Cross(*car, dt, playerPos, playerKnown);
    }

    // A body held off its way for long is stuck on something that does not give (an enemy in the
    // junction, the player leaning on it): it is taken off the road, so that neither it nor the cars
    // waiting behind it stand there for good. In the player's sight that waits much longer.
    for (TrafficCar* car : cars_) {
        if (!car || car->held_ < kGiveUpAfter || (car->state != TrafficCar::kDriving && car->state != TrafficCar::kCrossing)) continue;
        const bool seen = playerKnown && Distance2D(car->roadPosition_, playerPos) < sightDistance;
        if (seen && car->held_ < kGiveUpInSightAfter) continue;
        TakeOffRoad(*car);
        car->transform().SetPosition(ParkingPosition());
        Park(*car);
    }

    spawnClock_ += dt;
    if (spawnClock_ >= spawnInterval) {
        spawnClock_ = 0;
        const int limit = drivingCars > 0 ? drivingCars : static_cast<int>(cars_.size());
        if (DrivingCount() < limit) {
            for (TrafficCar* car : cars_) {
                if (car && car->state == TrafficCar::kParked) {
                    TryPlace(*car, sightDistance, playerPos, playerKnown);
                    break;
                }
            }
        }
    }
}

void TrafficSpawner::Drive(TrafficCar& car, float dt, const Vec3& playerPos, bool playerKnown) {
    const auto& lane = network_->Lanes()[static_cast<std::size_t>(car.lane)];
    const std::vector<int>& order = laneCars_[static_cast<std::size_t>(car.lane)];
    const auto at = std::find(order.begin(), order.end(), car.slot_);
    const float front = car.distance + car.HalfLength();

    float room = kInfinity;   // free road ahead, bumper to bumper or to the stop line
    float limit = kInfinity;  // the speed that still stops in time
    if (at != order.begin()) {
        const TrafficCar& leader = *cars_[static_cast<std::size_t>(*(at - 1))];
        const float free = leader.distance - leader.HalfLength() - front;
        room = std::min(room, free);
        limit = std::min(limit, SpeedFor(free - safeGap, car.braking));
    } else {
        const float toStop = StopDistance(car) - car.distance;
        room = std::min(room, toStop);
        limit = std::min(limit, SpeedFor(toStop, car.braking));
        // The car that just left this lane into the junction is still partly in front of it.
        const JunctionState& j = junctions_[static_cast<std::size_t>(lane.to)];
        if (j.occupant >= 0) {
            const TrafficCar* gone = cars_[static_cast<std::size_t>(j.occupant)];
            if (gone && gone->lane == car.lane) {
                // Where its body is, if that is further back (a car shoved back, or wrecked there).
                const Rigidbody* goneBody = gone->Body();
                const Vec3 at = goneBody && goneBody->HasBody() ? goneBody->position() : gone->roadPosition_;
                const float along = std::min(Dot(gone->roadPosition_ - lane.start, lane.direction), Dot(at - lane.start, lane.direction));
                const float free = along - gone->HalfLength() - 0.5f - front;
                room = std::min(room, free);
                limit = std::min(limit, SpeedFor(free - safeGap, car.braking));
            }
        }
        if (!car.queued_ && toStop < 15.0f) {
            ChooseNextLane(car);
            junctions_[static_cast<std::size_t>(lane.to)].queue.push_back(car.slot_);
            car.queued_ = true;
            car.waited_ = 0;
        }
    }
    const float toPlayer = PlayerGap(car, playerPos, playerKnown);
    room = std::min(room, toPlayer);
    limit = std::min(limit, SpeedFor(toPlayer - 1.0f, car.braking));

    const float top = lane.speed * car.speedFactor;
    car.speed = std::min({top, limit, car.speed + car.acceleration * dt});
    const Rigidbody* body = car.Body();
    const bool pushedOff = body && (body->position() - car.roadPosition_).Length() > kHoldDistance;
    if (pushedOff) car.speed = 0;
    car.held_ = pushedOff ? car.held_ + dt : 0.0f;
    car.distance += std::clamp(car.speed * dt, 0.0f, std::max(0.0f, room));
    if (car.queued_ && car.speed < 0.1f) car.waited_ += dt;
    Pose(car, lane.PointAt(car.distance), lane.direction, dt);
}

void TrafficSpawner::Cross(TrafficCar& car, float dt, const Vec3& playerPos, bool playerKnown) {
    const auto& next = network_->Lanes()[static_cast<std::size_t>(car.nextLane_)];
    const float remaining = car.curveLength_ - car.crossed_;
    float room = kInfinity;
    float limit = kInfinity;
    const std::vector<int>& order = laneCars_[static_cast<std::size_t>(car.nextLane_)];
    if (!order.empty()) {
        const TrafficCar& tail = *cars_[static_cast<std::size_t>(order.back())];
        const float free = tail.distance - tail.HalfLength() - (EnterDistance(car) - remaining + car.HalfLength());
        room = std::min(room, free);
        limit = std::min(limit, SpeedFor(free - safeGap, car.braking));
    }
    const float toPlayer = PlayerGap(car, playerPos, playerKnown);
    room = std::min(room, toPlayer);
    limit = std::min(limit, SpeedFor(toPlayer - 1.0f, car.braking));
    const float top = next.speed * car.speedFactor * kTurnSpeedFactor;
    car.speed = std::min({top, limit, car.speed + car.acceleration * dt});
    const Rigidbody* body = car.Body();
    const bool pushedOff = body && (body->position() - car.roadPosition_).Length() > kHoldDistance;
    if (pushedOff) car.speed = 0;
    car.held_ = pushedOff ? car.held_ + dt : 0.0f;
    car.crossed_ += std::clamp(car.speed * dt, 0.0f, std::max(0.0f, room));

    if (car.crossed_ >= car.curveLength_) {
        JunctionState& j = junctions_[static_cast<std::size_t>(car.junction_)];
        j.occupant = -1;
        laneCars_[static_cast<std::size_t>(car.nextLane_)].push_back(car.slot_);
        car.lane = car.nextLane_;
        car.distance = EnterDistance(car) + (car.crossed_ - car.curveLength_);
        car.state = TrafficCar::kDriving;
        car.junction_ = -1;
        Pose(car, next.PointAt(car.distance), next.direction, dt);
        return;
    }
    const float t = car.curveLength_ > 0 ? car.crossed_ / car.curveLength_ : 1.0f;
    Pose(car, Bezier(car.curve_, t), Flat(BezierTangent(car.curve_, t)), dt);
}

void TrafficSpawner::ChooseNextLane(TrafficCar& car) {
    const auto& lanes = network_->Lanes();
    const auto& here = lanes[static_cast<std::size_t>(car.lane)];
    const auto& out = network_->Junctions()[static_cast<std::size_t>(here.to)].outgoing;
    // No turning back unless the road ends; among the rest, one with room if there is one.
    int choices = 0;
    for (int l : out) choices += l != here.reverse ? 1 : 0;
    if (choices == 0) {
        car.nextLane_ = here.reverse >= 0 ? here.reverse : out.front();
        return;
    }
    const int pick = static_cast<int>(Mix(static_cast<std::uint32_t>(car.slot_), static_cast<std::uint32_t>(here.to), car.draws_++) %
                                      static_cast<std::uint32_t>(choices));
    int seen = 0;
    int chosen = -1;
    int firstWithRoom = -1;
    for (std::size_t n = 0; n < out.size(); ++n) {
        const int l = out[n];
        if (l == here.reverse) continue;
        if (seen++ == pick) chosen = l;
    }
    if (HasRoomAtStart(chosen, car)) {
        car.nextLane_ = chosen;
        return;
    }
    for (int l : out) {
        if (l != here.reverse && HasRoomAtStart(l, car)) {
            firstWithRoom = l;
            break;
        }
    }
    car.nextLane_ = firstWithRoom >= 0 ? firstWithRoom : chosen;
}

bool TrafficSpawner::HasRoomAtStart(int laneIndex, const TrafficCar& car) const {
    const std::vector<int>& order = laneCars_[static_cast<std::size_t>(laneIndex)];
    if (order.empty()) return true;
    const TrafficCar* tail = cars_[static_cast<std::size_t>(order.back())];
    if (!tail) return true;
    return tail->distance - tail->HalfLength() >= EnterDistance(car) + car.HalfLength() + safeGap;
}

void TrafficSpawner::GrantJunctions() {
    for (JunctionState& j : junctions_) {
        // Cars that left the queue another way (wrecked, parked) are dropped first.
        j.queue.erase(std::remove_if(j.queue.begin(), j.queue.end(),
                                     [&](int c) {
                                         const TrafficCar* car = cars_[static_cast<std::size_t>(c)];
                                         return !car || car->state != TrafficCar::kDriving || !car->queued_;
                                     }),
                      j.queue.end());
        for (int c : j.queue) {
            TrafficCar& car = *cars_[static_cast<std::size_t>(c)];
            if (car.waited_ >= kChooseAgainAfter && !HasRoomAtStart(car.nextLane_, car)) {
                ChooseNextLane(car);
                car.waited_ = 0;
            }
        }
        if (j.occupant >= 0) continue;
        for (std::size_t q = 0; q < j.queue.size(); ++q) {
            TrafficCar& car = *cars_[static_cast<std::size_t>(j.queue[q])];
            // Only the first car of its lane, at its stop line, may go, and only onto a lane with
            // room for it (a car put on the road ahead of a waiting one makes it second).
            const std::vector<int>& order = laneCars_[static_cast<std::size_t>(car.lane)];
            if (order.empty() || order.front() != car.slot_) continue;
            if (car.distance < StopDistance(car) - 0.05f) continue;
            if (!HasRoomAtStart(car.nextLane_, car)) continue;
            j.queue.erase(j.queue.begin() + static_cast<std::ptrdiff_t>(q));
            j.occupant = car.slot_;
            StartCrossing(car);
            break;
        }
    }
}

void TrafficSpawner::StartCrossing(TrafficCar& car) {
    const auto& lanes = network_->Lanes();
    const auto& from = lanes[static_cast<std::size_t>(car.lane)];
    const auto& to = lanes[static_cast<std::size_t>(car.nextLane_)];
    std::vector<int>& order = laneCars_[static_cast<std::size_t>(car.lane)];
    order.erase(std::remove(order.begin(), order.end(), car.slot_), order.end());
    car.state = TrafficCar::kCrossing;
    car.queued_ = false;
    car.waited_ = 0;
    car.junction_ = from.to;
    car.crossed_ = 0;
    const Vec3 p0 = from.PointAt(car.distance);
    const Vec3 p2 = to.PointAt(EnterDistance(car));
    // The bend's corner is where the two lanes' lines meet; straight on (or back) it is halfway.
    Vec3 corner = (p0 + p2) * 0.5f;
    const float cross = from.direction.x * to.direction.z - from.direction.z * to.direction.x;
    if (std::abs(cross) > 0.1f) {
        const Vec3 d = p2 - p0;
        const float a = (d.x * to.direction.z - d.z * to.direction.x) / cross;
        corner = p0 + from.direction * a;
        corner.y = (p0.y + p2.y) * 0.5f;
    } else if (Dot(from.direction, to.direction) < 0) {
        corner = network_->Junctions()[static_cast<std::size_t>(from.to)].position;
    }
    car.curve_[0] = p0;
    car.curve_[1] = corner;
    car.curve_[2] = p2;
    float length = 0;
    Vec3 last = p0;
    for (int i = 1; i <= 8; ++i) {
        const Vec3 p = Bezier(car.curve_, static_cast<float>(i) / 8.0f);
        length += (p - last).Length();
        last = p;
    }
    car.curveLength_ = length;
}

void TrafficSpawner::TakeOffRoad(TrafficCar& car) {
    if (car.lane >= 0 && car.state != TrafficCar::kParked) {
        std::vector<int>& order = laneCars_[static_cast<std::size_t>(car.lane)];
        order.erase(std::remove(order.begin(), order.end(), car.slot_), order.end());
    }
    for (JunctionState& j : junctions_) {
        if (j.occupant == car.slot_) j.occupant = -1;
    }
    car.queued_ = false;
    car.junction_ = -1;
}

void TrafficSpawner::Park(TrafficCar& car) {
    car.state = TrafficCar::kParked;
    car.held_ = 0;
    car.lane = -1;
    car.speed = 0;
    car.gameObject().SetActive(false);
}

bool TrafficSpawner::TryPlace(TrafficCar& car, float minPlayerDistance, const Vec3& playerPos, bool playerKnown) {
    const auto& lanes = network_->Lanes();
    const float margin = car.HalfLength() + safeGap + 6.0f;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::uint32_t h = Mix(static_cast<std::uint32_t>(car.slot_), 0xFFFFFFFFu, car.draws_++);
        const int l = static_cast<int>(h % static_cast<std::uint32_t>(lanes.size()));
        const auto& lane = lanes[static_cast<std::size_t>(l)];
        if (lane.length < 2 * margin) continue;
        const float s = margin + Unit(Mix(h, static_cast<std::uint32_t>(l), car.draws_)) * (lane.length - 2 * margin);
        const Vec3 at = lane.PointAt(s);
        if (playerKnown) {
            const Vec3 d{at.x - playerPos.x, 0, at.z - playerPos.z};
            if (d.Length() < minPlayerDistance) continue;
        }
        // Room before and behind it on the lane, found in the lane's order (front first).
        std::vector<int>& order = laneCars_[static_cast<std::size_t>(l)];
        std::size_t k = 0;
        while (k < order.size() && cars_[static_cast<std::size_t>(order[k])]->distance > s) ++k;
        if (k > 0) {
            const TrafficCar& ahead = *cars_[static_cast<std::size_t>(order[k - 1])];
            if (ahead.distance - ahead.HalfLength() - (s + car.HalfLength()) < safeGap * 2) continue;
        }
        if (k < order.size()) {
            const TrafficCar& behind = *cars_[static_cast<std::size_t>(order[k])];
            if (s - car.HalfLength() - (behind.distance + behind.HalfLength()) < safeGap * 2) continue;
        }
        if (!ClearOfJunctionCars(l, s, car) || !ClearOfBodies(at, car)) continue;
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(k), car.slot_);
        car.state = TrafficCar::kDriving;
        car.lane = l;
        car.distance = s;
        car.speed = 0;
        car.queued_ = false;
        car.waited_ = 0;
        car.roadPosition_ = at;
        car.heading_ = lane.direction;
        // Placed before it is switched on, so that its body is made where it stands.
        car.transform().SetPosition(at);
        car.transform().SetRotation(Quat::LookRotation(lane.direction));
        car.gameObject().SetActive(true);
        SetPhysical(car, near_[static_cast<std::size_t>(lane.from)] || near_[static_cast<std::size_t>(lane.to)]);
        if (Rigidbody* body = car.Body()) {
            body->SetVelocity(Vec3::Zero());
            body->SetAngularVelocity(Vec3::Zero());
        }
        return true;
    }
    return false;
}

bool TrafficSpawner::ClearOfJunctionCars(int laneIndex, float s, const TrafficCar& car) const {
    const auto& lane = network_->Lanes()[static_cast<std::size_t>(laneIndex)];
    const float room = safeGap * 2;
    // A car crossing out of this lane still has its tail in the lane's end...
    const int leaving = junctions_[static_cast<std::size_t>(lane.to)].occupant;
    if (leaving >= 0) {
        const TrafficCar* gone = cars_[static_cast<std::size_t>(leaving)];
        if (gone && gone->lane == laneIndex) {
            const float along = Dot(gone->roadPosition_ - lane.start, lane.direction);
            if (along - gone->HalfLength() - (s + car.HalfLength()) < room) return false;
        }
    }
    // ...and a car crossing into it joins it at its start.
    const int coming = junctions_[static_cast<std::size_t>(lane.from)].occupant;
    if (coming >= 0) {
        const TrafficCar* next = cars_[static_cast<std::size_t>(coming)];
        if (next && next->nextLane_ == laneIndex && s - car.HalfLength() - (EnterDistance(*next) + next->HalfLength()) < room) return false;
    }
    return true;
}

bool TrafficSpawner::ClearOfBodies(const Vec3& at, const TrafficCar& car) const {
    // Bodies can be shoved off their places on the road, so the last word is where they really
    // are. Only when a car is put on the road (once every spawnInterval), never per car per step.
    for (const TrafficCar* other : cars_) {
        if (!other || other == &car || other->state == TrafficCar::kParked) continue;
        const Rigidbody* body = other->Body();
        Vec3 d = (body && body->HasBody() ? body->position() : other->transform().position()) - at;
        d.y = 0;
        const float reach = other->HalfLength() + car.HalfLength() + safeGap;
        if (d.Length() < reach) return false;
    }
    return true;
}

void TrafficSpawner::Pose(TrafficCar& car, const Vec3& position, const Vec3& heading, float dt) {
    const bool moved = heading != car.heading_ || position != car.roadPosition_;
    car.roadPosition_ = position;
    car.heading_ = heading;
    Rigidbody* body = car.Body();
    if (!body || !body->HasBody()) {
        // Without a body the car is simply put there, once per step at most and only when it moved.
        if (moved) car.transform().SetPositionAndRotation(position, Quat::LookRotation(heading));
        return;
    }
    // The body is steered onto its place on the road by its velocity, and turned to its heading by
    // its spin, so that it still collides (and can be shoved) like any body and is never set in place.
    Vec3 v = (position - body->position()) / dt;
    v.y = 0;
    const float cap = car.speed + 10.0f;
    if (v.Length() > cap) v = v * (cap / v.Length());
    body->SetVelocity(v);
    const Vec3 facing = body->rotation() * Vec3::Forward();
    float turn = std::atan2(heading.x, heading.z) - std::atan2(facing.x, facing.z);
    if (turn > kPi) turn -= 2 * kPi;
    if (turn < -kPi) turn += 2 * kPi;
    body->SetAngularVelocity({0, std::abs(turn) < 1e-4f ? 0.0f : turn / dt, 0});
}

void TrafficSpawner::SetPhysical(TrafficCar& car, bool physical) {
    if (car.physical_ == physical) return;
    car.physical_ = physical;
    Rigidbody* body = car.Body();
    scratch_.clear();
    car.gameObject().GetComponentsInChildren(Collider::StaticType(), true, scratch_);
    if (physical) {
        // The body first, so that the colliders join it rather than the static world.
        car.transform().SetPosition(car.roadPosition_);
        car.transform().SetRotation(Quat::LookRotation(car.heading_));
        if (body) body->SetEnabled(true);
        for (Component* c : scratch_) c->SetEnabled(true);
        if (body) body->SetVelocity(car.heading_ * car.speed);
    } else {
        for (Component* c : scratch_) c->SetEnabled(false);
        if (body) body->SetEnabled(false);
        car.transform().SetPositionAndRotation(car.roadPosition_, Quat::LookRotation(car.heading_));
    }
}

void TrafficSpawner::UpdatePhysical(const Vec3& playerPos, bool playerKnown) {
    // Out of the player's reach a car needs no body: it is posed along its lane as it drives. The
    // reach is decided per junction (with a margin, so that nothing flickers at its edge) and a lane
    // is near when either end is: all cars of one lane are alike, so a car on its body is never
    // shoved into one without.
    const bool all = !playerKnown || physicsRadius <= 0;
    const auto& js = network_->Junctions();
    for (std::size_t j = 0; j < js.size(); ++j) {
        const float d = Distance2D(js[j].position, playerPos);
        if (all || d < physicsRadius) {
            near_[j] = 1;
        } else if (d > physicsRadius + kPhysicsMargin) {
            near_[j] = 0;
        }
    }
    const auto& lanes = network_->Lanes();
    auto laneNear = [&](int l) {
        if (l < 0) return false;
        const auto& lane = lanes[static_cast<std::size_t>(l)];
        return near_[static_cast<std::size_t>(lane.from)] || near_[static_cast<std::size_t>(lane.to)];
    };
    for (TrafficCar* car : cars_) {
        if (!car) continue;
        bool want;
        if (car->state == TrafficCar::kDriving) {
            want = laneNear(car->lane);
        } else if (car->state == TrafficCar::kCrossing) {
            want = laneNear(car->lane) || laneNear(car->nextLane_);
        } else {
            continue;
        }
        if (want == car->physical_) continue;
        const Rigidbody* body = car->Body();
        if (want || !body || (body->position() - car->roadPosition_).Length() < 0.5f) SetPhysical(*car, want);
    }
}

}  // namespace ms
