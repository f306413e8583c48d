/*
 * Keeps an object and its agent in the navigation crowd in step. Place and Unplace create and
 * remove the crowd agent; each frame Push sends what game code changed and Pull writes the results
 * back to the Transform and the public fields. Changes are found by comparison: applied_ holds the
 * settings last sent, the placed members the pose last exchanged. Code here that sets such a value
 * itself must update its twin too, or Push takes it for an edit.
 */
#include "platform/navigationcomp/NavMeshAgent.h"

#include <cmath>

#include "platform/core/Bind.h"
#include "platform/core/Transform.h"
#include "platform/navigationcomp/NavigationSystem.h"

namespace ms {
namespace {

// Gives the shorter way round the circle in degrees, so yaws on either side of zero compare as
// near: 350 and 10 differ by 340, which becomes 20.
float AngleBetween(float a, float b) {
    float d = std::abs(a - b);
    if (d >= 360.0f) d = std::fmod(d, 360.0f);  // yaws come wrapped to [0, 360): rarely needed
    return d > 180.0f ? 360.0f - d : d;
}

// Compared with a squared length: a 2 mm move gives 4e-6 and counts, a 0.5 mm move gives 2.5e-7
// and does not.
constexpr float kMovedSq = 1e-6f;  // a code move smaller than a millimetre is rounding

}  // namespace

void NavMeshAgent::Bind(TypeBuilder<NavMeshAgent>& t) {
    t.Field("speed", &NavMeshAgent::speed)
     .Field("acceleration", &NavMeshAgent::acceleration)
     .Field("angularSpeed", &NavMeshAgent::angularSpeed)
     .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
     .Field("radius", &NavMeshAgent::radius)
     .Field("height", &NavMeshAgent::height)
     .State("isStopped", &NavMeshAgent::isStopped)
     .State("destination", &NavMeshAgent::destination)
     .State("velocity", &NavMeshAgent::velocity)
     .State("remainingDistance", &NavMeshAgent::remainingDistance)
     .State("isOnNavMesh", &NavMeshAgent::isOnNavMesh)
     .State("hasPath", &NavMeshAgent::hasPath)
     .Method("ResetPath", &NavMeshAgent::ResetPath);
}

NavMeshAgent::NavMeshAgent() = default;

NavMeshAgent::~NavMeshAgent() {
    if (system_) system_->Leave(*this);
}

void NavMeshAgent::OnEnable() {
    if (NavigationSystem* s = NavigationSystem::Current()) s->Join(*this);
}

void NavMeshAgent::OnDisable() {
    if (system_) system_->Leave(*this);
}

// Leave clears system_, so of disable, destroy and the destructor only the first to run does any
// work.
void NavMeshAgent::OnDestroy() {
    if (system_) system_->Leave(*this);
}

AgentParams NavMeshAgent::Params() const {
    AgentParams p;
    p.speed = speed;
    p.acceleration = acceleration;
    p.angularSpeed = angularSpeed;
    p.stoppingDistance = stoppingDistance;
    p.radius = radius;
    p.height = height;
    return p;
}

// Runs after system_ is set. The baseline is taken from the current fields, and destination is
// reset to the object's position, so the next Push finds nothing to send.
void NavMeshAgent::Place() {
    NavCrowd* crowd = system_ ? system_->Crowd() : nullptr;
    Transform& t = transform();
    placedPosition_ = t.position();
    placedYaw_ = t.eulerAngles().y;
    applied_ = Applied{speed, acceleration, angularSpeed, stoppingDistance, radius, height, isStopped, placedPosition_};
    destination = placedPosition_;
    agent_ = crowd ? crowd->AddAgent(placedPosition_, Params()) : kInvalidAgent;
    if (agent_ != kInvalidAgent) {
        crowd->SetFacing(agent_, placedYaw_);
        if (isStopped) crowd->SetStopped(agent_, true);
    }
    ReadState();
}

// Must run while the crowd still exists, since the agent is removed from it here. system_ stays
// set so that Place can join again.
void NavMeshAgent::Unplace() {
    if (agent_ != kInvalidAgent && system_ && system_->Crowd()) system_->Crowd()->RemoveAgent(agent_);
    agent_ = kInvalidAgent;
    velocity = Vec3::Zero();
    remainingDistance = 0;
    isOnNavMesh = false;
    hasPath = false;
}

void NavMeshAgent::ReadState() {
    NavCrowd* crowd = system_ ? system_->Crowd() : nullptr;
    if (!crowd || agent_ == kInvalidAgent) {
        velocity = Vec3::Zero();
        remainingDistance = 0;
        isOnNavMesh = false;
        hasPath = false;
        return;
    }
    Mirror(crowd->View(agent_));
}

void NavMeshAgent::Mirror(const NavCrowd::AgentView& view) {
    velocity = view.velocity;
    remainingDistance = view.remainingDistance;
    isOnNavMesh = view.onMesh;
    hasPath = view.hasPath;
}

bool NavMeshAgent::SetDestination(const Vec3& point) {
    // Both copies are written, even when the call then returns false, so that Push sees no
    // difference and plans no second path.
    destination = point;
    applied_.destination = point;
    NavCrowd* crowd = system_ ? system_->Crowd() : nullptr;
    if (!crowd || agent_ == kInvalidAgent) return false;
    const bool ok = crowd->SetDestination(agent_, point);
    hasPath = crowd->HasPath(agent_);
    remainingDistance = crowd->RemainingDistance(agent_);
    return ok;
}

bool NavMeshAgent::Warp(const Vec3& point) {
    NavCrowd* crowd = system_ ? system_->Crowd() : nullptr;
    if (!crowd || agent_ == kInvalidAgent || !crowd->Warp(agent_, point)) return false;
    Transform& t = transform();
    t.SetPosition(crowd->Position(agent_));
    // Kept as the Transform reports it, since going through parent transforms can round the value.
    placedPosition_ = t.position();
    destination = applied_.destination = placedPosition_;
    ReadState();
    return true;
}

void NavMeshAgent::ResetPath() {
    NavCrowd* crowd = system_ ? system_->Crowd() : nullptr;
    if (!crowd || agent_ == kInvalidAgent) return;
    crowd->ResetPath(agent_);
    destination = applied_.destination = crowd->Position(agent_);
    ReadState();
}

void NavMeshAgent::TakeMoveByCode(NavCrowd& crowd, const Transform& t) {
    const Vec3 position = t.position();
    if ((position - placedPosition_).SqrLength() > kMovedSq) {
        // Moved by code: the agent goes there and, if it was heading somewhere, heads there again.
        const bool moving = crowd.HasPath(agent_);
        crowd.Warp(agent_, position);
        placedPosition_ = position;
        if (moving) crowd.SetDestination(agent_, applied_.destination);
    }
    const float yaw = t.eulerAngles().y;
    if (AngleBetween(yaw, placedYaw_) > 0.01f) {
        crowd.SetFacing(agent_, yaw);
        placedYaw_ = yaw;
    }
    placedStamp_ = t.ChainStamp();
}

// Navigate calls this only while a crowd exists, hence no null check. Size and pose go first and
// destination last, so a new path starts from where the agent now stands.
void NavMeshAgent::Push() {
    NavCrowd* crowd = system_->Crowd();
    if (agent_ == kInvalidAgent) return;
    if (radius != applied_.radius || height != applied_.height) {
        // The crowd fixes an agent's size when it joins: join again, keeping where it was heading.
        const Vec3 heading = applied_.destination;
        // Heading and path state are taken before Place, which overwrites applied_.destination
        // with the object's position.
        const bool moving = crowd->HasPath(agent_);
        crowd->RemoveAgent(agent_);
        agent_ = kInvalidAgent;
        Place();
        if (agent_ == kInvalidAgent) return;
        if (moving) SetDestination(heading);
    }
    Transform& t = transform();
    if (t.ChainStamp() != placedStamp_) TakeMoveByCode(*crowd, t);
    // The baseline moves on only when the crowd accepts the value, so a refused setting is offered
    // again next frame.
    if (speed != applied_.speed && crowd->SetSpeed(agent_, speed)) applied_.speed = speed;
    if (acceleration != applied_.acceleration && crowd->SetAcceleration(agent_, acceleration))
        applied_.acceleration = acceleration;
    if (angularSpeed != applied_.angularSpeed && crowd->SetAngularSpeed(agent_, angularSpeed))
        applied_.angularSpeed = angularSpeed;
    if (stoppingDistance != applied_.stoppingDistance && crowd->SetStoppingDistance(agent_, stoppingDistance))
        applied_.stoppingDistance = stoppingDistance;
    if (isStopped != applied_.isStopped) {
        crowd->SetStopped(agent_, isStopped);
        applied_.isStopped = isStopped;
    }
    if (!(destination == applied_.destination)) {
        // Recorded whatever the crowd answers, so a point it refuses is tried once, not every
        // frame.
        applied_.destination = destination;
        crowd->SetDestination(agent_, destination);
    }
}

// Runs after the crowd step. The Transform is written only when position or yaw changed, so an
// idle agent leaves it alone.
void NavMeshAgent::Pull() {
    NavCrowd* crowd = system_->Crowd();
    if (agent_ == kInvalidAgent) return;
    Transform& t = transform();
    const NavCrowd::AgentView view = crowd->View(agent_);
    const bool moved = !(view.position == placedPosition_);
    const bool turned = AngleBetween(view.facing, placedYaw_) > 0.01f;
    if (moved && turned) {
        // The rotation is built from yaw alone, so pitch or roll on the object is replaced when
        // the agent turns.
        t.SetPositionAndRotation(view.position, Quat::AngleAxis(view.facing, Vec3::Up()));
    } else if (moved) {
        t.SetPosition(view.position);
    } else if (turned) {
        t.SetRotation(Quat::AngleAxis(view.facing, Vec3::Up()));
    }
    if (moved) placedPosition_ = t.position();
    if (turned) placedYaw_ = view.facing;
    // Taken after the writes above, so the next Push does not mistake the agent's own move for one
    // by game code.
    placedStamp_ = t.ChainStamp();
    Mirror(view);
}

}  // namespace ms
