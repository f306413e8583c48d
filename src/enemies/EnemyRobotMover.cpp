/*
 * Steps the animator's "Idle" value frame by frame until its whole-number part equals the current
 * pick, holds it, then draws a new pick and starts the next cycle. Awake fetches the animator that
 * the routine reads from its first line on.
 */
#include "enemies/EnemyRobotMover.h"

#include "enemies/EnemyRobotShooter.h"
#include "level/SceneLookups.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/animationcomp/Animator.h"
#include "platform/navigationcomp/NavMeshAgent.h"

namespace ms {
namespace {

// The variant a blend value stands at: truncated toward zero, so a blend coming down from 2 stops
// just under 1 (about 0.99) on its way to variant 0.
int VariantOf(float idle) { return static_cast<int>(idle); }

}  // namespace

void EnemyRobotMover::Bind(TypeBuilder<EnemyRobotMover>& t) {
    t.State("animator", &EnemyRobotMover::animator)
     .Field("maxIdleAnim", &EnemyRobotMover::maxIdleAnim)
     .State("random", &EnemyRobotMover::random)
     .Method("IdleRoutine", &EnemyRobotMover::IdleRoutine)
     .Method("DisableThings", &EnemyRobotMover::DisableThings);
}

void EnemyRobotMover::Awake() { animator = GetComponent<Animator>(); }

void EnemyRobotMover::Start() { StartSequence(IdleRoutine(), "IdleRoutine"); }

Sequence EnemyRobotMover::IdleRoutine() {
    while (VariantOf(animator->GetFloat("Idle")) != random) {
        co_await NextFrame();
        const float idle = animator->GetFloat("Idle");
        const int at = VariantOf(idle);
        if (random > at) {
            // The step is per frame, not per second: going from 0 to variant 1 takes about 100
            // frames, or 2 s at 50 frames a second.
            animator->SetFloat("Idle", idle + kBlendStep);
        } else if (random < at) {
            animator->SetFloat("Idle", idle - kBlendStep);
        }
    }
    co_await Wait(kHoldSeconds);
    // The draw may give the same variant again; the next cycle then skips the blend and goes
    // straight to another hold.
    random = Random::Range(0, maxIdleAnim);
    StartSequence(IdleRoutine(), "IdleRoutine");
}

void EnemyRobotMover::DisableThings() {
    Need(GetComponent<EnemyRobotShooter>(), "EnemyRobotShooter of '" + gameObject().name() + "'").agent->SetEnabled(false);
}

}  // namespace ms
