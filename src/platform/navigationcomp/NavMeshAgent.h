#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/navigation/NavCrowd.h"

namespace ms {

class NavigationSystem;

// Walks its object over the scene's navmesh (see NavigationSystem for when it moves). Enabling puts
// it on the mesh at its object's position (off the mesh when no mesh is near); disabling takes it
// off (isOnNavMesh false) and drops its path.
//
// Game code may write the fields directly: a new `destination` plans a path to it, `isStopped`
// brakes and holds (keeping the destination), and the movement settings apply from the next frame.
// Moving the object's Transform by code warps the agent there; turning it turns the agent.
class NavMeshAgent : public Component {
    MS_COMPONENT(NavMeshAgent, Component)
public:
    static void Bind(TypeBuilder<NavMeshAgent>& t);

    NavMeshAgent();
    ~NavMeshAgent() override;

    float speed = 3.5f;
    float acceleration = 8.0f;
    float angularSpeed = 120.0f;  // degrees per second
    float stoppingDistance = 0.0f;
    float radius = 0.5f;
    float height = 2.0f;
    // Run state, settable.
    bool isStopped = false;
    Vec3 destination;
    // Run state, as of the last frame.
    Vec3 velocity;
    float remainingDistance = 0.0f;
    bool isOnNavMesh = false;
    bool hasPath = false;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // False when the agent is off the mesh or no mesh point is near `point`.
    bool SetDestination(const Vec3& point);
    // Moves the agent and its object to the mesh point nearest `point` and drops the path; false
    // (and nothing moves) when there is none.
    bool Warp(const Vec3& point);
    // Drops the path; the agent brakes where it is and `destination` becomes its position.
    void ResetPath();

    AgentId CrowdAgent() const { return agent_; }

private:
    friend class NavigationSystem;

    struct Applied {
        float speed = 0, acceleration = 0, angularSpeed = 0, stoppingDistance = 0, radius = 0, height = 0;
        bool isStopped = false;
        Vec3 destination;
    };

    AgentParams Params() const;
    // Joins the system's crowd at the object's position (off the mesh when there is no crowd).
    void Place();
    void Unplace();
    // Frame sync with the crowd: field edits and code moves in, positions out.
    void Push();
    void Pull();
    // Takes a pose set by code since the agent last placed its object.
    void TakeMoveByCode(NavCrowd& crowd, const Transform& t);
    void ReadState();
    void Mirror(const NavCrowd::AgentView& view);

    NavigationSystem* system_ = nullptr;
    AgentId agent_ = kInvalidAgent;
    Applied applied_;
    Vec3 placedPosition_;   // the Transform position last written by (or taken into) the agent
    float placedYaw_ = 0;   // likewise its yaw
    std::uint64_t placedStamp_ = 0;  // the Transform's chain stamp then: unchanged means not moved by code
};

}  // namespace ms
