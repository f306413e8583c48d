#include "platform/navigation/NavCrowd.h"

#include <DetourStatus.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Diagnostic.h"

namespace ms {
namespace {

constexpr int kMaxSlots = 0xfffe;
constexpr int kMaxCorners = 258;  // a full corridor of 256 polygons plus its two ends
// Agents count as arrived this close to the destination even with a zero stopping distance.
constexpr float kArriveTolerance = 0.05f;
constexpr float kBrakeSlack = 0.02f;
// Below this speed an agent keeps its facing: the velocity direction is noise.
constexpr float kTurnMinSpeed = 0.05f;
// Enemies in this game are spread out, so a coarse sampling steers well enough and the finer ones
// cost several times more per agent and step. The coarsest (0) can leave an agent dithering short
// of a destination beside a wall.
constexpr unsigned char kAvoidanceQuality = 1;
// Neighbours and walls are looked for this many agent radii around an agent: 4 m at the usual
// radius, over half a second of two agents closing at full speed, so several steering steps.
constexpr float kQueryRangeRadii = 8.0f;
// A cruising agent's velocity is within this of the steered one (m/s).
constexpr float kSteadyVelocity = 0.2f;
// Cruising ends this far (m) plus one step's travel before the next corner.
constexpr float kCruiseCornerLead = 1.5f;

bool Finite(float v) { return std::isfinite(v); }
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vec3 ToVec(const float* v) { return {v[0], v[1], v[2]}; }

void ZeroMotion(dtCrowdAgent& agent) {
    for (int i = 0; i < 3; ++i) {
        agent.vel[i] = 0;
        agent.dvel[i] = 0;
        agent.nvel[i] = 0;
    }
    agent.desiredSpeed = 0;
}

}  // namespace

NavCrowd::NavCrowd(const NavMesh& mesh, int maxAgents, float maxAgentRadius)
    : mesh_(mesh), maxAgentRadius_(maxAgentRadius > 0 && Finite(maxAgentRadius) ? maxAgentRadius : 2.0f) {
    const int capacity = std::clamp(maxAgents, 1, kMaxSlots);
    crowd_ = dtAllocCrowd();
    if (!crowd_ || !crowd_->init(capacity, maxAgentRadius_, mesh_.Detour())) {
        Diagnose("navigation", "could not set up a crowd of " + std::to_string(capacity) + " agents");
        dtFreeCrowd(crowd_);
        crowd_ = nullptr;
        return;
    }
    slots_.resize(static_cast<std::size_t>(capacity));
    corners_.resize(kMaxCorners * 3);
    spots_.reserve(slots_.size());
    used_.reserve(slots_.size());

    // Four avoidance qualities, as sample counts; agents use a coarse one.
    dtObstacleAvoidanceParams avoidance = *crowd_->getObstacleAvoidanceParams(0);
    const unsigned char divs[4] = {5, 5, 7, 7};
    const unsigned char rings[4] = {2, 2, 2, 3};
    const unsigned char depth[4] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
        avoidance.velBias = 0.5f;
        avoidance.adaptiveDivs = divs[i];
        avoidance.adaptiveRings = rings[i];
        avoidance.adaptiveDepth = depth[i];
        crowd_->setObstacleAvoidanceParams(i, &avoidance);
    }
}

NavCrowd::~NavCrowd() { dtFreeCrowd(crowd_); }

int NavCrowd::Slot(AgentId id) const {
    const int slot = static_cast<int>(id & 0xffffu) - 1;
    if (slot < 0 || slot >= static_cast<int>(slots_.size())) return -1;
    const AgentSlot& s = slots_[static_cast<std::size_t>(slot)];
    return s.used && s.generation == (id >> 16) ? slot : -1;
}

AgentId NavCrowd::IdFor(int slot) const {
    return (static_cast<AgentId>(slots_[static_cast<std::size_t>(slot)].generation) << 16) |
           static_cast<AgentId>(slot + 1);
}

bool NavCrowd::ValidParams(const AgentParams& p) const {
    return Finite(p.radius) && p.radius > 0 && p.radius <= maxAgentRadius_ && Finite(p.height) && p.height > 0 &&
           Finite(p.speed) && p.speed >= 0 && Finite(p.acceleration) && p.acceleration >= 0 &&
           Finite(p.angularSpeed) && p.angularSpeed >= 0 && Finite(p.stoppingDistance) && p.stoppingDistance >= 0;
}

dtCrowdAgentParams NavCrowd::DetourParams(const AgentParams& p) const {
    dtCrowdAgentParams d{};
    d.radius = p.radius;
    d.height = p.height;
    d.maxAcceleration = p.acceleration;
    d.maxSpeed = p.speed;
    d.collisionQueryRange = p.radius * kQueryRangeRadii;
    d.pathOptimizationRange = p.radius * 30.0f;
    d.separationWeight = 2.0f;
    // No path shortcutting: corridors come string-pulled from the planner, and spread-out enemies
    // are rarely pushed far enough off them for a raycast or a local re-plan to find a shorter way.
    d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    d.obstacleAvoidanceType = kAvoidanceQuality;
    d.queryFilterType = 0;
    return d;
}

AgentId NavCrowd::AddAgent(const Vec3& position, const AgentParams& params) {
    if (!crowd_) return kInvalidAgent;
    MS_FAIL_COND_V(!Finite(position), kInvalidAgent, "navigation", "agent position is not finite");
    MS_FAIL_COND_V(!ValidParams(params), kInvalidAgent, "navigation",
                   "agent parameters out of range (radius must be in (0, " + std::to_string(maxAgentRadius_) +
                       "], height > 0, the rest >= 0)");
    const float pos[3] = {position.x, position.y, position.z};
    const dtCrowdAgentParams detour = DetourParams(params);
    const int slot = crowd_->addAgent(pos, &detour);
    MS_FAIL_COND_V(slot < 0, kInvalidAgent, "navigation",
                   "crowd is full (" + std::to_string(slots_.size()) + " agents)");
    AgentSlot& s = slots_[static_cast<std::size_t>(slot)];
    const std::uint16_t generation = s.generation;
    s = AgentSlot{};
    s.used = true;
    s.generation = generation;
    s.params = params;
    used_.insert(std::lower_bound(used_.begin(), used_.end(), slot), slot);
    Capture(slot);
    return IdFor(slot);
}

bool NavCrowd::RemoveAgent(AgentId id) {
    const int slot = Slot(id);
    if (slot < 0) return false;
    crowd_->removeAgent(slot);
    AgentSlot& s = slots_[static_cast<std::size_t>(slot)];
    s.used = false;
    used_.erase(std::lower_bound(used_.begin(), used_.end(), slot));
    s.generation = static_cast<std::uint16_t>(s.generation == 0xffff ? 1 : s.generation + 1);
    return true;
}

void NavCrowd::Request(int slot, bool fromRest) {
    AgentSlot& s = slots_[static_cast<std::size_t>(slot)];
    if (fromRest) {
        s.planning = true;
        steerNow_ = true;
    }
    dtCrowdAgent* agent = crowd_->getEditableAgent(slot);
    agent->params.maxSpeed = s.params.speed;
    const float target[3] = {s.destination.x, s.destination.y, s.destination.z};
    crowd_->requestMoveTarget(slot, s.destinationRef, target);
}

bool NavCrowd::SetDestination(AgentId id, const Vec3& point) {
    const int slot = Slot(id);
    if (slot < 0 || !IsOnMesh(id)) return false;
    AgentSlot& s = slots_[static_cast<std::size_t>(slot)];
    // Callers that follow a fixed point ask for it every frame; asking Detour again would throw its
    // plan away and start planning anew each time, so the path never settles.
    if (s.moving && point == s.requested) return true;
    Vec3 nearest;
    const float* e = crowd_->getQueryHalfExtents();
    const dtPolyRef ref = mesh_.NearestPoly(point, {e[0], e[1], e[2]}, &nearest);
    if (ref == 0) return false;
    const bool fromRest = !s.moving;
    s.requested = point;
    s.destination = nearest;
    s.destinationRef = ref;
    s.moving = true;
    s.remaining = Distance(Position(id), nearest);
    s.remainingStale = false;
    if (!s.stopped) Request(slot, fromRest);
    return true;
}

void NavCrowd::ResetPath(AgentId id) {
    const int slot = Slot(id);
    if (slot < 0) return;
    AgentSlot& s = slots_[static_cast<std::size_t>(slot)];
    s.moving = false;
    s.remaining = 0;
    s.remainingStale = false;
    crowd_->resetMoveTarget(slot);
    steerNow_ = true;
}

bool NavCrowd::SetStopped(AgentId id, bool stopped) {
    const int slot = Slot(id);
    if (slot < 0) return false;
    AgentSlot& s = slots_[static_cast<std::size_t>(slot)];
    if (s.stopped == stopped) return true;
    s.stopped = stopped;
    steerNow_ = true;
    if (stopped) {
        Refresh(slot);
        crowd_->resetMoveTarget(slot);  // brakes at the agent's acceleration
    } else if (s.moving) {
        Request(slot, true);
    }
    return true;
}

bool NavCrowd::Warp(AgentId id, const Vec3& point) {
    const int slot = Slot(id);
    if (slot < 0) return false;
    Vec3 nearest;
    const float* e = crowd_->getQueryHalfExtents();
    const dtPolyRef ref = mesh_.NearestPoly(point, {e[0], e[1], e[2]}, &nearest);
    if (ref == 0) return false;
    // The same state a fresh agent gets, keeping its slot and parameters.
    crowd_->resetMoveTarget(slot);
    dtCrowdAgent* agent = crowd_->getEditableAgent(slot);
    const float pos[3] = {nearest.x, nearest.y, nearest.z};
    agent->corridor.reset(ref, pos);
    agent->boundary.reset();
    agent->partial = false;
    agent->topologyOptTime = 0;
    agent->targetReplanTime = 0;
    agent->nneis = 0;
    agent->ncorners = 0;
    ZeroMotion(*agent);
    for (int i = 0; i < 3; ++i) agent->npos[i] = pos[i];
    agent->state = DT_CROWDAGENT_STATE_WALKING;
    AgentSlot& s = slots_[static_cast<std::size_t>(slot)];
    s.moving = false;
    s.remaining = 0;
    s.remainingStale = false;
    Capture(slot);
    return true;
}

bool NavCrowd::SetSpeed(AgentId id, float speed) {
    const int slot = Slot(id);
    if (slot < 0 || !Finite(speed) || speed < 0) return false;
    slots_[static_cast<std::size_t>(slot)].params.speed = speed;
    crowd_->getEditableAgent(slot)->params.maxSpeed = speed;  // braking lowers it again if needed
    return true;
}

bool NavCrowd::SetAcceleration(AgentId id, float acceleration) {
    const int slot = Slot(id);
    if (slot < 0 || !Finite(acceleration) || acceleration < 0) return false;
    slots_[static_cast<std::size_t>(slot)].params.acceleration = acceleration;
    crowd_->getEditableAgent(slot)->params.maxAcceleration = acceleration;
    return true;
}

bool NavCrowd::SetAngularSpeed(AgentId id, float degreesPerSecond) {
    const int slot = Slot(id);
    if (slot < 0 || !Finite(degreesPerSecond) || degreesPerSecond < 0) return false;
    slots_[static_cast<std::size_t>(slot)].params.angularSpeed = degreesPerSecond;
    return true;
}

bool NavCrowd::SetStoppingDistance(AgentId id, float distance) {
    const int slot = Slot(id);
    if (slot < 0 || !Finite(distance) || distance < 0) return false;
    slots_[static_cast<std::size_t>(slot)].params.stoppingDistance = distance;
    return true;
}

bool NavCrowd::SetFacing(AgentId id, float yawDegrees) {
    const int slot = Slot(id);
    if (slot < 0 || !Finite(yawDegrees)) return false;
    slots_[static_cast<std::size_t>(slot)].facing = WrapDegrees(yawDegrees);
    return true;
}

float NavCrowd::PathDistance(const dtCrowdAgent& agent, int* cornerCount) const {
    const dtPathCorridor& corridor = agent.corridor;
    const Vec3 pos = ToVec(agent.npos);
    const Vec3 target = ToVec(corridor.getTarget());
    if (cornerCount) *cornerCount = 0;
    if (corridor.getPathCount() == 0) return Distance(pos, target);
    int count = 0;
    const dtStatus status =
        crowd_->getNavMeshQuery()->findStraightPath(agent.npos, corridor.getTarget(), corridor.getPath(),
                                                    corridor.getPathCount(), corners_.data(), nullptr, nullptr,
                                                    &count, kMaxCorners);
    if (dtStatusFailed(status) || count == 0) return Distance(pos, target);
    if (cornerCount) *cornerCount = count;
    float total = Distance(pos, ToVec(corners_.data()));
    for (int i = 1; i < count; ++i) total += Distance(ToVec(&corners_[(i - 1) * 3]), ToVec(&corners_[i * 3]));
    // A truncated straight path still has the rest of the way to go.
    return total + Distance(ToVec(&corners_[(count - 1) * 3]), target);
}

float NavCrowd::FarPathDistance(const AgentSlot& s, const dtCrowdAgent& agent) const {
    // The crowd's first steering corner is the first corner of the straight path from the agent;
    // while it and the path's end stay the same, so does the way beyond it.
    const Vec3 pos = ToVec(agent.npos);
    const Vec3 target = ToVec(agent.corridor.getTarget());
    const dtPolyRef last = agent.corridor.getLastPoly();
    if (s.tailKnown && agent.ncorners > 0 && ToVec(agent.cornerVerts) == s.tailCorner && s.tailTarget == target &&
        s.tailLastPoly == last) {
        return Distance(pos, s.tailCorner) + s.tailLength;
    }
    int count = 0;
    const float whole = PathDistance(agent, &count);
    // The straight path starts at the agent itself; its second point is the first corner.
    s.tailKnown = count > 1;
    if (s.tailKnown) {
        s.tailCorner = ToVec(&corners_[3]);
        s.tailTarget = target;
        s.tailLastPoly = last;
        const Vec3 start = ToVec(corners_.data());
        s.tailLength = std::max(0.0f, whole - Distance(pos, start) - Distance(start, s.tailCorner));
    }
    return whole;
}

void NavCrowd::Arrive(int slot) {
    AgentSlot& s = slots_[static_cast<std::size_t>(slot)];
    s.moving = false;
    crowd_->resetMoveTarget(slot);
    dtCrowdAgent* agent = crowd_->getEditableAgent(slot);
    ZeroMotion(*agent);
    agent->params.maxSpeed = s.params.speed;
    Capture(slot);
}

void NavCrowd::Capture(int slot) {
    AgentSlot& s = slots_[static_cast<std::size_t>(slot)];
    const dtCrowdAgent* agent = crowd_->getAgent(slot);
    s.steered = ToVec(agent->npos);
    s.velocity = ToVec(agent->vel);
    s.onMesh = agent->state == DT_CROWDAGENT_STATE_WALKING;
    const float vx = s.velocity.x;
    const float vz = s.velocity.z;
    s.heading = vx * vx + vz * vz >= kTurnMinSpeed * kTurnMinSpeed;
    if (s.heading) s.headingYaw = std::atan2(vx, vz) * kRad2Deg;
}

void NavCrowd::FindAlone() {
    // Neighbours are found at the start of a step, where everyone stands after the last one: apart
    // by more than either one's query range, neither would find the other this step.
    spots_.clear();
    for (const int i : used_) {
        AgentSlot& s = slots_[static_cast<std::size_t>(i)];
        s.nowAlone = true;
        if (s.onMesh) spots_.push_back({s.steered.x, s.steered.z, s.params.radius * kQueryRangeRadii, i});
    }
    for (std::size_t a = 0; a < spots_.size(); ++a) {
        const Spot& p = spots_[a];
        for (std::size_t b = a + 1; b < spots_.size(); ++b) {
            const Spot& q = spots_[b];
            const float apart = std::max(p.range, q.range);
            const float dx = q.x - p.x;
            const float dz = q.z - p.z;
            if (dx * dx + dz * dz > apart * apart) continue;
            slots_[static_cast<std::size_t>(p.slot)].nowAlone = false;
            slots_[static_cast<std::size_t>(q.slot)].nowAlone = false;
        }
    }
}

bool NavCrowd::Cruises(const AgentSlot& s, const dtCrowdAgent& agent, float dt) const {
    if (!s.alone || s.cruised >= kCruiseSteps || !s.moving || s.stopped || s.planning ||
        agent.state != DT_CROWDAGENT_STATE_WALKING || agent.targetState != DT_CROWDAGENT_TARGET_VALID ||
        agent.ncorners == 0) {
        return false;
    }
    // Steady: the velocity already is the steered one, so a step would leave it as it is.
    const float speed = s.velocity.Length();
    if (speed < 0.5f * s.params.speed || (ToVec(agent.nvel) - s.velocity).SqrLength() > kSteadyVelocity * kSteadyVelocity) {
        return false;
    }
    // Far from the next corner, where turning starts to bend the heading, and from the end, where
    // braking starts.
    const float travel = speed * dt;
    const Vec3 pos = ToVec(agent.npos);
    const Vec3 corner = ToVec(agent.cornerVerts);
    const float cornerX = corner.x - pos.x;
    const float cornerZ = corner.z - pos.z;
    const float lead = travel + kCruiseCornerLead;
    if (cornerX * cornerX + cornerZ * cornerZ <= lead * lead) return false;
    const float stopAt = std::max(s.params.stoppingDistance, kArriveTolerance);
    const float braking = speed * speed / (2.0f * std::max(s.params.acceleration, 0.01f));
    return Distance(pos, ToVec(agent.corridor.getTarget())) > stopAt + braking + 2.0f * travel + kCruiseCornerLead;
}

void NavCrowd::PlanStep(float dt) {
    FindAlone();
    for (const int i : used_) {
        AgentSlot& s = slots_[static_cast<std::size_t>(i)];
        s.cruising = false;
        dtCrowdAgent* agent = crowd_->getEditableAgent(i);
        const bool wasAlone = s.alone;
        s.alone = s.nowAlone;
        if (s.alone) {
            // A zero range finds no neighbours and gathers no walls: the walls only serve avoidance.
            agent->params.collisionQueryRange = 0;
        } else if (wasAlone) {
            agent->params.collisionQueryRange = s.params.radius * kQueryRangeRadii;
            agent->boundary.reset();  // gathered again, in full, by this step
        }
        // Avoidance sampling is the dearest part of a step and only matters with other agents about:
        // an agent that had no neighbour last step follows its corridor directly this one.
        if (!s.alone && agent->nneis > 0) {
            agent->params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        } else {
            agent->params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
        }
        s.cruising = Cruises(s, *agent, dt);
        // The crowd skips inactive records; the flag is back before anything else looks.
        if (s.cruising) agent->active = false;
    }
}

void NavCrowd::FinishStep(float dt) {
    auto* query = const_cast<dtNavMeshQuery*>(crowd_->getNavMeshQuery());
    for (const int i : used_) {
        AgentSlot& s = slots_[static_cast<std::size_t>(i)];
        if (!s.cruising) {
            s.cruised = 0;
            continue;
        }
        // What the crowd's step does for an agent with nothing to steer around and no turn to make:
        // carry on at the same velocity and slide along the corridor's surface.
        dtCrowdAgent* agent = crowd_->getEditableAgent(i);
        agent->active = true;
        float target[3];
        for (int k = 0; k < 3; ++k) target[k] = agent->npos[k] + agent->vel[k] * dt;
        agent->corridor.movePosition(target, query, crowd_->getFilter(agent->params.queryFilterType));
        const float* placed = agent->corridor.getPos();
        for (int k = 0; k < 3; ++k) agent->npos[k] = placed[k];
        agent->targetReplanTime += dt;
        ++s.cruised;
        s.cruising = false;
    }
}

void NavCrowd::Turn(AgentSlot& s, float dt) {
    if (!s.heading || s.facing == s.headingYaw) return;
    float delta = std::fmod(s.headingYaw - s.facing, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    if (delta < -180.0f) delta += 360.0f;
    const float step = s.params.angularSpeed * dt;
    s.facing = WrapDegrees(s.facing + std::clamp(delta, -step, step));
}

void NavCrowd::Update(float dt) {
    if (!crowd_ || !Finite(dt) || dt <= 0) return;
    sinceSteer_ += dt;
    // The slack keeps frames that divide the interval exactly from slipping a frame on rounding.
    const bool steer = steerNow_ || sinceSteer_ >= kSteerInterval * 0.999f;
    const float steerDt = sinceSteer_;
    if (steer) {
        PlanStep(steerDt);
        crowd_->update(steerDt, nullptr);
        FinishStep(steerDt);
        sinceSteer_ = 0;
        steerNow_ = false;
    }
    for (const int i : used_) {
        AgentSlot& s = slots_[static_cast<std::size_t>(i)];
        if (!steer) {
            Turn(s, dt);
            continue;
        }
        Capture(i);
        Turn(s, dt);
        dtCrowdAgent* agent = crowd_->getEditableAgent(i);
        if (s.planning) {
            // Until it is under way: once the quick first leg moves it, the full plan can arrive
            // with the regular steps.
            const unsigned char t = agent->targetState;
            const bool underWay = t != DT_CROWDAGENT_TARGET_REQUESTING && ToVec(agent->vel).SqrLength() > 1e-6f;
            s.planning = s.moving && !s.stopped && agent->state == DT_CROWDAGENT_STATE_WALKING &&
                         t != DT_CROWDAGENT_TARGET_VALID && t != DT_CROWDAGENT_TARGET_FAILED &&
                         t != DT_CROWDAGENT_TARGET_NONE && !underWay;
            steerNow_ = steerNow_ || s.planning;
        }
        if (!s.moving || s.stopped) continue;
        if (agent->state != DT_CROWDAGENT_STATE_WALKING || agent->targetState == DT_CROWDAGENT_TARGET_FAILED) {
            s.moving = false;  // no way there from here
            continue;
        }
        if (agent->targetState != DT_CROWDAGENT_TARGET_VALID) {
            s.remaining = Distance(ToVec(agent->npos), s.destination);
            s.remainingStale = false;
            continue;
        }
        const float stopAt = std::max(s.params.stoppingDistance, kArriveTolerance);
        // The path is never shorter than the straight line, so far from the end there is nothing to
        // brake for yet and the exact distance can wait until someone asks.
        const float speed = ToVec(agent->vel).Length();
        const float reach = stopAt + speed * speed / (2.0f * s.params.acceleration) + s.params.speed * steerDt + 1.0f;
        if (Distance(ToVec(agent->npos), ToVec(agent->corridor.getTarget())) > reach) {
            s.remainingStale = true;
            agent->params.maxSpeed = s.params.speed;
            continue;
        }
        s.remaining = PathDistance(*agent);
        s.remainingStale = false;
        if (s.remaining <= stopAt) {
            Arrive(i);
            continue;
        }
        // Brake so the speed would reach zero just inside the stopping distance: aiming at its edge
        // exactly, the agent creeps towards it ever slower and may never cross it.
        const float brake = std::sqrt(2.0f * s.params.acceleration * (s.remaining - stopAt + kBrakeSlack));
        agent->params.maxSpeed = std::min(s.params.speed, brake);
    }
}

int NavCrowd::AgentCount() const { return static_cast<int>(used_.size()); }

AgentParams NavCrowd::Params(AgentId id) const {
    const int slot = Slot(id);
    return slot < 0 ? AgentParams{} : slots_[static_cast<std::size_t>(slot)].params;
}

Vec3 NavCrowd::Position(AgentId id) const {
    const int slot = Slot(id);
    if (slot < 0) return Vec3{};
    const AgentSlot& s = slots_[static_cast<std::size_t>(slot)];
    return s.steered + s.velocity * sinceSteer_;
}

Vec3 NavCrowd::Velocity(AgentId id) const {
    const int slot = Slot(id);
    return slot < 0 ? Vec3{} : slots_[static_cast<std::size_t>(slot)].velocity;
}

Vec3 NavCrowd::Destination(AgentId id) const {
    const int slot = Slot(id);
    return slot < 0 ? Vec3{} : slots_[static_cast<std::size_t>(slot)].destination;
}

float NavCrowd::Facing(AgentId id) const {
    const int slot = Slot(id);
    return slot < 0 ? 0.0f : slots_[static_cast<std::size_t>(slot)].facing;
}

void NavCrowd::Refresh(int slot) const {
    const AgentSlot& s = slots_[static_cast<std::size_t>(slot)];
    const dtCrowdAgent* agent = crowd_->getAgent(slot);
    if (s.remainingStale && agent->targetState == DT_CROWDAGENT_TARGET_VALID) {
        s.remaining = FarPathDistance(s, *agent);
    }
    s.remainingStale = false;
}

float NavCrowd::RemainingDistance(AgentId id) const {
    const int slot = Slot(id);
    return slot < 0 ? 0.0f : Remaining(slot);
}

float NavCrowd::Remaining(int slot) const {
    Refresh(slot);
    const AgentSlot& s = slots_[static_cast<std::size_t>(slot)];
    if (!s.moving || s.stopped) return s.remaining;
    // Less what the agent has coasted along its path since the last steering step.
    const float coasted = s.velocity.Length() * sinceSteer_;
    return std::max(0.0f, s.remaining - coasted);
}

NavCrowd::AgentView NavCrowd::View(AgentId id) const {
    const int slot = Slot(id);
    if (slot < 0) return {};
    const AgentSlot& s = slots_[static_cast<std::size_t>(slot)];
    return {s.steered + s.velocity * sinceSteer_, s.velocity, s.facing, Remaining(slot), s.onMesh, s.moving};
}

bool NavCrowd::HasPath(AgentId id) const {
    const int slot = Slot(id);
    return slot >= 0 && slots_[static_cast<std::size_t>(slot)].moving;
}

bool NavCrowd::IsStopped(AgentId id) const {
    const int slot = Slot(id);
    return slot >= 0 && slots_[static_cast<std::size_t>(slot)].stopped;
}

bool NavCrowd::IsOnMesh(AgentId id) const {
    const int slot = Slot(id);
    return slot >= 0 && slots_[static_cast<std::size_t>(slot)].onMesh;
}

}  // namespace ms
