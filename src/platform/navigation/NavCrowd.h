#pragma once

#include <DetourCrowd.h>

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/navigation/NavMesh.h"

namespace ms {

// Identifies an agent of one crowd; ids of removed agents are never reused for new ones.
using AgentId = std::uint32_t;
constexpr AgentId kInvalidAgent = 0;

struct AgentParams {
    float radius = 0.5f;
    float height = 2.0f;
    float speed = 3.5f;            // top speed, m/s
    float acceleration = 8.0f;     // m/s^2, also used to brake before the destination
    float angularSpeed = 120.0f;   // how fast the facing turns, degrees/s
    float stoppingDistance = 0.0f;  // stop this close to the destination
};

// Agents steering over a NavMesh with Detour's crowd: path following, local avoidance, arrival.
// The mesh must outlive the crowd. The same calls in the same order give the same motion.
//
// Steering runs at a fixed lower rate than frames: Update adds its dt up and steps Detour's crowd
// with the whole sum once it reaches kSteerInterval (every call when frames are that long or
// longer). Between those steps each agent coasts on its last velocity: Position is the steered
// position plus velocity times the time since the last step, and facings turn every call. Paths,
// avoidance, braking and arrival are decided only at steps. Commands that start or stop motion
// (a destination for an agent not walking a path, SetStopped, ResetPath) make the next Update
// step at once, and it keeps stepping every call until such an agent is under way, so agents
// react on the next frame; a new destination for an agent already walking is taken up at
// the next regular step.
//
// An agent with no other agent within either one's query range at the start of a step ("alone")
// would find no neighbours in it, so it steers without the crowd's neighbour search, wall
// gathering and avoidance, which only serve keeping agents apart. An alone agent on a straight
// stretch of its path at a steady velocity, far from its next corner and its destination
// ("cruising"), sits the step out, up to kCruiseSteps in a row: it coasts along its corridor, kept
// on the mesh, and nobody misses it, since nobody is near enough to look for it.
class NavCrowd {
public:
    static constexpr int kDefaultMaxAgents = 128;
    // Seconds between two steering steps (10 Hz): an agent at 3.5 m/s coasts under 0.35 m, less
    // than the margin the walkable mesh keeps from walls.
    static constexpr float kSteerInterval = 1.0f / 10.0f;
    // Steps in a row a cruising agent sits out.
    static constexpr int kCruiseSteps = 5;

    explicit NavCrowd(const NavMesh& mesh, int maxAgents = kDefaultMaxAgents, float maxAgentRadius = 2.0f);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // kInvalidAgent when the crowd is full or a parameter is out of range (logged). An agent placed
    // away from the mesh is added but reports IsOnMesh false and accepts no destination.
    AgentId AddAgent(const Vec3& position, const AgentParams& params);
    bool RemoveAgent(AgentId id);

    // Paths to the mesh point nearest `point`; false when none is near it or the agent is off the mesh.
    bool SetDestination(AgentId id, const Vec3& point);
    void ResetPath(AgentId id);
    // A stopped agent brakes and stays put but keeps its destination for when it resumes.
    bool SetStopped(AgentId id, bool stopped);
    // Moves the agent to the mesh point nearest `point` and drops its path; false when off the mesh.
    bool Warp(AgentId id, const Vec3& point);

    bool SetSpeed(AgentId id, float speed);
    bool SetAcceleration(AgentId id, float acceleration);
    bool SetAngularSpeed(AgentId id, float degreesPerSecond);
    bool SetStoppingDistance(AgentId id, float distance);
    bool SetFacing(AgentId id, float yawDegrees);

    void Update(float dt);

    // What an agent's component mirrors every frame, read with one lookup.
    struct AgentView {
        Vec3 position;
        Vec3 velocity;
        float facing = 0;
        float remainingDistance = 0;
        bool onMesh = false;
        bool hasPath = false;
    };
    AgentView View(AgentId id) const;

    bool Contains(AgentId id) const { return Slot(id) >= 0; }
    int AgentCount() const;
    int MaxAgents() const { return static_cast<int>(slots_.size()); }
    AgentParams Params(AgentId id) const;
    Vec3 Position(AgentId id) const;
    Vec3 Velocity(AgentId id) const;
    Vec3 Destination(AgentId id) const;
    // Yaw in degrees, [0, 360): 0 faces +Z, 90 faces +X.
    float Facing(AgentId id) const;
    // Distance left along the path; the straight-line distance while a path is still being planned.
    float RemainingDistance(AgentId id) const;
    // True from SetDestination until the agent arrives, the path is reset or no path exists.
    bool HasPath(AgentId id) const;
    bool IsStopped(AgentId id) const;
    bool IsOnMesh(AgentId id) const;

private:
    struct AgentSlot {
        bool used = false;
        std::uint16_t generation = 1;
        AgentParams params;
        bool moving = false;  // has a destination it has not reached
        bool stopped = false;
        bool planning = false;  // started from rest and not under way yet
        Vec3 requested;  // the point last asked for, before snapping to the mesh
        Vec3 destination;
        dtPolyRef destinationRef = 0;
        float facing = 0;
        // Copied from the crowd after each change there (steps, adding, warping, arriving), so the
        // per-frame reads and turns stay in this table instead of Detour's scattered agent records.
        Vec3 steered;  // position at the last steering step
        Vec3 velocity;
        bool onMesh = false;
        bool heading = false;  // moving fast enough to turn towards headingYaw
        float headingYaw = 0;
        bool alone = false;
        bool nowAlone = false;
        bool cruising = false;  // sits out the current step
        int cruised = 0;        // steps sat out in a row
        // The corridor walk is only worth doing near the end; elsewhere it waits for a caller.
        mutable float remaining = 0;
        mutable bool remainingStale = false;
        // Far from the end the path beyond the next corner rarely changes: its length is kept,
        // keyed by that corner and the path's end, so a read costs one distance.
        mutable bool tailKnown = false;
        mutable Vec3 tailCorner;
        mutable Vec3 tailTarget;
        mutable dtPolyRef tailLastPoly = 0;
        mutable float tailLength = 0;
    };

    int Slot(AgentId id) const;
    AgentId IdFor(int slot) const;
    bool ValidParams(const AgentParams& p) const;
    dtCrowdAgentParams DetourParams(const AgentParams& p) const;
    void Request(int slot, bool fromRest);
    void Arrive(int slot);
    // Along the straight path; `cornerCount` (if given) gets the number of its points in corners_.
    float PathDistance(const dtCrowdAgent& agent, int* cornerCount = nullptr) const;
    float FarPathDistance(const AgentSlot& slot, const dtCrowdAgent& agent) const;
    void Refresh(int slot) const;
    float Remaining(int slot) const;
    void Capture(int slot);
    // Around the crowd's step: which agents are alone or cruise through it, then coasting those.
    void PlanStep(float dt);
    void FinishStep(float dt);
    void FindAlone();  // sets nowAlone
    bool Cruises(const AgentSlot& slot, const dtCrowdAgent& agent, float dt) const;
    static void Turn(AgentSlot& slot, float dt);

    const NavMesh& mesh_;
    dtCrowd* crowd_ = nullptr;
    float maxAgentRadius_ = 0;
    std::vector<AgentSlot> slots_;
    std::vector<int> used_;  // slots in use, ascending: the per-step loops walk only these
    mutable std::vector<float> corners_;
    struct Spot {
        float x, z, range;
        int slot;
    };
    std::vector<Spot> spots_;  // agents on the mesh, for finding those alone
    float sinceSteer_ = 0;  // frame time not yet steered
    bool steerNow_ = false;
};

}  // namespace ms
