/*
 * Walks a civilian round the waypoints below `path`, and makes it flee or die when hit. Start
 * collects the points and picks the first target; Update keeps sending the agent to `target`,
 * which OnTriggerEnter moves on along the list. A hit enters through GetDamage and leads either to
 * Run, whose later stages are delayed calls, or to Death.
 */
#include "enemies/CiviliansAI.h"

#include "level/SceneLookups.h"
#include "platform/animationcomp/Animator.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/navigationcomp/NavMeshAgent.h"
#include "platform/physicscomp/Rigidbody.h"

namespace ms {
namespace {

constexpr float kStartleTime = 0.8f;
constexpr float kRunTime = 6.0f;
constexpr float kRunSpeed = 6.0f;
constexpr float kWalkSpeed = 2.0f;
constexpr float kRemovalDelay = 2.5f;

}  // namespace

void CiviliansAI::Bind(TypeBuilder<CiviliansAI>& t) {
    t.Field("path", &CiviliansAI::path)
     .Field("startingPoint", &CiviliansAI::startingPoint)
     .State("points", &CiviliansAI::points)
     .State("agent", &CiviliansAI::agent)
     .State("counter", &CiviliansAI::counter)
     .State("target", &CiviliansAI::target)
     .Field("health", &CiviliansAI::health)
     .State("isDead", &CiviliansAI::isDead)
     .State("rb", &CiviliansAI::rb)
     .Method("GetDamage", &CiviliansAI::GetDamage)
     .Method("Run", &CiviliansAI::Run)
     .Method("Death", &CiviliansAI::Death)
     .Method("IncreaseSpeed", &CiviliansAI::IncreaseSpeed)
     .Method("EndRun", &CiviliansAI::EndRun)
     .Method("GetPathChild", &CiviliansAI::GetPathChild);
}

void CiviliansAI::Start() {
    // The list must be filled first: the starting target is read from it below.
    GetPathChild();
    agent = GetComponent<NavMeshAgent>();
    target = At(points, startingPoint, "CiviliansAI.points (startingPoint)").Get();
    counter = startingPoint;
    rb = GetComponent<Rigidbody>();
}

void CiviliansAI::GetPathChild() {
    const std::vector<Transform*>& children = path->Children();
    points.assign(children.begin(), children.end());
}

// The destination is given anew at each update, so changing `target` is all it takes to redirect
// the walk.
void CiviliansAI::Update() { agent->SetDestination(target->position()); }

void CiviliansAI::OnTriggerEnter(const Contact& c) {
    const Component* other = c.collider.Get();
    if (!other || !other->CompareTag("waypoint")) return;
    // Any waypoint touched moves the route on, whether or not it was the one walked to.
    ++counter;
    // With four points the counter goes 0, 1, 2, 3, 0. The test is for equality, so it relies on
    // starting from an index inside the list.
    if (counter == static_cast<int>(points.size())) counter = 0;
    target = At(points, counter, "CiviliansAI.points").Get();
}

void CiviliansAI::GetDamage() {
    // The hit carries no amount: health is only read here, and its value decides between fleeing
    // and dying.
    if (health > 0.0f) {
        Run();
        return;
    }
    // Without its Rigidbody the body is no longer driven by physics while it dies.
    Destroy(rb.Get());
    Death();
}

void CiviliansAI::Run() {
    Need(GetComponent<Animator>(), "Animator of '" + name() + "'").SetBool("isRun", true);
    agent->isStopped = true;
    // Both delays count from the hit: the civilian stands for 0.8 s, then runs for 6 - 0.8 = 5.2 s
    // until EndRun slows it to a walk.
    Invoke("IncreaseSpeed", kStartleTime);
    Invoke("EndRun", kRunTime);
}

void CiviliansAI::IncreaseSpeed() {
    NavMeshAgent& nav = *agent;
    nav.isStopped = false;
    nav.speed = kRunSpeed;
}

void CiviliansAI::EndRun() {
    Need(GetComponent<Animator>(), "Animator of '" + name() + "'").SetBool("isRun", false);
    agent->speed = kWalkSpeed;
}

void CiviliansAI::Death() {
    // The body stays for 2.5 s after death; a further hit in that time must not trigger the
    // animation or schedule the removal again.
    if (isDead) return;
    isDead = true;
    agent->isStopped = true;
    Need(GetComponent<Animator>(), "Animator of '" + name() + "'").SetTrigger("Dead");
    Destroy(&gameObject(), kRemovalDelay);
}

}  // namespace ms
