/*
 * Switches a robot gunner between patrol and attack. Each Update refreshes playerTarget, lets the
 * health component update its bar, then runs Attack when isTarget is set and Patrol otherwise.
 * OnTriggerEnter sets isTarget and nothing here clears it, so an alerted robot does not go back to
 * its route. Movement goes through the navigation agent and posture through the mover's animator,
 * while EnemyShoot and DisableThings run outside this frame loop.
 */
#include "enemies/EnemyRobotShooter.h"

#include "enemies/EnemyFireGroundedRobot.h"
#include "enemies/EnemyRobotMover.h"
#include "level/GameManager.h"
#include "level/SceneLookups.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/animationcomp/Animator.h"
#include "platform/navigationcomp/NavMeshAgent.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/physicscomp/SphereCollider.h"

namespace ms {
namespace {

constexpr float kPatrolSpeed = 2.5f;
constexpr float kChaseSpeed = 10.0f;
constexpr float kAcceleration = 8.0f;
constexpr float kHaltAcceleration = 100.0f;  // stops the chase almost at once
constexpr float kKnockDownImpulse = 5.0f;
constexpr float kKnockDownDamage = 500.0f;

// The player forms live in the player code; looking the robot form up by type name keeps the
// enemies free of it.
bool CarriesRobotForm(const GameObject& object) {
    const TypeInfo* type = TypeInfo::Find("PlayerShootingControls");
    return type && object.GetComponent(*type) != nullptr;
}

}  // namespace

void EnemyRobotShooter::WayPoints::Bind(RecordBuilder<WayPoints>& r) { r.Field("wP", &WayPoints::wP); }

void EnemyRobotShooter::Bind(TypeBuilder<EnemyRobotShooter>& t) {
    t.State("wayPoint", &EnemyRobotShooter::wayPoint)
     .Field("bulletParticle", &EnemyRobotShooter::bulletParticle)
     .Field("bulletSpawnPoint", &EnemyRobotShooter::bulletSpawnPoint)
     .Field("bulletSpeed", &EnemyRobotShooter::bulletSpeed)
     .Field("targetOther", &EnemyRobotShooter::targetOther)
     .State("playerTarget", &EnemyRobotShooter::playerTarget)
     .Field("isWalker", &EnemyRobotShooter::isWalker)
     .State("agent", &EnemyRobotShooter::agent)
     .State("eRM", &EnemyRobotShooter::eRM)
     .State("random", &EnemyRobotShooter::random)
     .State("isTarget", &EnemyRobotShooter::isTarget)
     .State("eFG", &EnemyRobotShooter::eFG)
     .Method("EnemyShoot", &EnemyRobotShooter::EnemyShoot)
     .Method("DisableThings", &EnemyRobotShooter::DisableThings);
}

void EnemyRobotShooter::Start() {
    agent = GetComponent<NavMeshAgent>();
    eRM = GetComponent<EnemyRobotMover>();
    eFG = GetComponent<EnemyFireGroundedRobot>();
    // The level's spawn points double as the patrol route.
    wayPoint.wP.clear();
    // The route follows the child order of spawnPoints. The index random starts at 0, so the first
    // child is the first goal.
    for (Transform* point : GameManager::instance->spawnPoints->Children()) wayPoint.wP.emplace_back(point);
}

void EnemyRobotShooter::Update() {
    // Has to come before MyUpdate, which reads playerTarget to turn the bar.
    playerTarget = &GameManager::instance->activePlayer->transform();
    eFG->MyUpdate();

    if (!agent) return;
    if (isTarget) {
        Attack();
        return;
    }
    Patrol();
}

void EnemyRobotShooter::Patrol() {
    Animator& animator = *eRM->animator;
    // Both flags are cleared before the route check, so a robot without waypoints or with isWalker
    // off stands idle.
    animator.SetBool("Shoot", false);
    animator.SetBool("StartWalk", false);
    const std::vector<Ref<Transform>>& points = wayPoint.wP;
    if (points.empty() || !isWalker) return;

    NavMeshAgent& nav = *agent;
    nav.acceleration = kAcceleration;
    animator.SetBool("StartWalk", true);
    nav.speed = kPatrolSpeed;
    const Vec3 current = At(points, random, "EnemyRobotShooter.wayPoint.wP")->position();

    // Drawing until the index changes needs a second waypoint; with a single one the robot simply
    // stays on it.
    const int count = static_cast<int>(points.size());
    if (Distance(transform().position(), current) < kAttackRange && count > 1) {
        // Draws until the index differs. With four waypoints and random at 2, a draw of 2 is
        // thrown away and 0, 1 or 3 becomes the new goal.
        int next = random;
        while (next == random) next = Random::Range(0, count);
        random = next;
        nav.SetDestination(points[static_cast<std::size_t>(random)]->position());
    } else {
        nav.SetDestination(current);
    }
}

void EnemyRobotShooter::Attack() {
    Animator& animator = *eRM->animator;
    // While this flag is set only "Shoot" is cleared: neither distance branch runs, so the agent
    // keeps the orders it last had.
    if (animator.GetBool("Electricuted")) {
        animator.SetBool("Shoot", false);
        return;
    }
    const Transform& target = *playerTarget;
    NavMeshAgent& nav = *agent;
    const float distance = Distance(transform().position(), target.position());

    // At exactly the range neither branch runs: the robot keeps what it was doing.
    if (distance > kAttackRange) {
        OwnSphere().SetEnabled(true);
        if (nav.isOnNavMesh) {
            nav.SetDestination(target.position());
            // Undoes the halt of the close-range branch; otherwise a robot that had stopped to
            // shoot would not follow a player who moves away.
            nav.isStopped = false;
        }
        animator.SetBool("StartWalk", true);
        animator.SetBool("Shoot", false);
        animator.SetFloat("Move", 1.0f);
        nav.speed = kChaseSpeed;
        nav.acceleration = kAcceleration;
    }
    if (distance < kAttackRange) {
        OwnSphere().SetEnabled(false);
        if (nav.isOnNavMesh) {
            nav.isStopped = true;
            // At chase speed 10 this brakes to a stop in about 0.1 s, where the normal value of 8
            // would need 1.25 s. The chase and patrol branches put the normal value back.
            nav.acceleration = kHaltAcceleration;
        }
        // The kill clears "Shoot" but leaves this component running, so without the check a dead
        // robot in range would start shooting again on the next frame.
        if (eFG->enemyHealth > 0.0f) {
            animator.SetBool("StartWalk", false);
            animator.SetFloat("Move", 0.0f);
            animator.SetBool("Shoot", true);
            transform().LookAt(target);
        }
    }
    // Stands after both branches so that it overrides a "Shoot" set just above.
    if (GameManager::instance->gameOver) animator.SetBool("Shoot", false);
}

void EnemyRobotShooter::OnTriggerEnter(const Contact& c) {
    const Component& other = *c.collider;
    if (other.CompareTag("Player")) {
        isTarget = true;
        isWalker = true;
        // Holds only until Attack next sets the collider by distance.
        if (CarriesRobotForm(other.gameObject())) OwnSphere().SetEnabled(false);
    } else if (targetOther) {
        // The attack still aims at the active player: playerTarget is reset every frame.
        isTarget = true;
    }
}

void EnemyRobotShooter::EnemyShoot() {
    const Transform& muzzle = *bulletSpawnPoint;
    GameObject* shot = Instantiate(*bulletParticle, muzzle.position(), muzzle.rotation());
    // The shot gets its speed here once, along the muzzle's forward axis, so its template must
    // carry a Rigidbody.
    Need(shot->GetComponent<Rigidbody>(), "Rigidbody on the shot '" + shot->name() + "'")
        .SetVelocity(muzzle.forward() * bulletSpeed);
}

void EnemyRobotShooter::DisableThings() {
    agent->SetEnabled(false);
    Rigidbody& body = Need(GetComponent<Rigidbody>(), "Rigidbody of '" + gameObject().name() + "'");
    // Must come before the forces, since a kinematic body does not react to them. The two impulses
    // of 5, backwards and up, add up to about 7.1 at 45 degrees on a level robot.
    body.SetIsKinematic(false);
    body.AddForce(-transform().forward() * kKnockDownImpulse, ForceMode::Impulse);
    body.AddForce(Vec3::Up() * kKnockDownImpulse, ForceMode::Impulse);
    // Goes through the normal hit path, so the kill steps and the check for an already dead robot
    // apply here too.
    eFG->ReduceEnemyHealth(kKnockDownDamage);
}

SphereCollider& EnemyRobotShooter::OwnSphere() const {
    return Need(GetComponent<SphereCollider>(), "SphereCollider of '" + gameObject().name() + "'");
}

}  // namespace ms
