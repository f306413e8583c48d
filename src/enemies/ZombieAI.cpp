#include "enemies/ZombieAI.h"

#include "enemies/EnemyKill.h"
#include "level/GameManager.h"
#include "level/SceneLookups.h"
#include "platform/animationcomp/Animator.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/navigationcomp/NavMeshAgent.h"
#include "ui/UIManager.h"

namespace ms {
namespace {

// A hit that leaves health inside this band flinches; outside it (nearly dead, or a boss-sized
// pool) the zombie shows nothing.
constexpr float kReactionLow = 1.0f;
constexpr float kReactionHigh = 5000.0f;
constexpr float kBloodLife = 2.0f;
constexpr float kRemovalDelay = 3.0f;
constexpr int kBloodPointChild = 2;

}  // namespace

Ref<ZombieAI> ZombieAI::instance;

void ZombieAI::Bind(TypeBuilder<ZombieAI>& t) {
    t.Static("instance", &ZombieAI::instance)
     .State("agent", &ZombieAI::agent)
     .State("anim", &ZombieAI::anim)
     .Field("bloodeffect", &ZombieAI::bloodeffect)
     .State("target", &ZombieAI::target)
     .Field("enemyHealth", &ZombieAI::enemyHealth)
     .Field("maxRange", &ZombieAI::maxRange)
     .State("playerPos", &ZombieAI::playerPos)
     .Field("continousAttack", &ZombieAI::continousAttack)
     .State("isInRange", &ZombieAI::isInRange)
     .Field("destroyPoints", &ZombieAI::destroyPoints)
     .State("dead", &ZombieAI::dead)
     .Method("ReduceEnemyHealth", &ZombieAI::ReduceEnemyHealth);
}

void ZombieAI::Start() {
    agent = GetComponent<NavMeshAgent>();
    anim = GetComponent<Animator>();
    instance = this;
}

void ZombieAI::OnDestroy() {
    // The slot outlives the scene; a later level must not find this zombie in it.
    if (instance.Get() == this) instance = nullptr;
}

void ZombieAI::Update() {
    target = &GameManager::instance->activePlayer->transform();
    const Vec3 aim = target->position();
    playerPos = aim - transform().position();

    if (playerPos.SqrLength() < maxRange && isInRange && !dead) {
        anim->SetBool("Walk", true);
        agent->SetDestination(aim);
        return;
    }
    // Out of range the agent keeps its last destination; only the walking animation stops.
    if (!continousAttack && !dead) anim->SetBool("Walk", false);
}

namespace {

// A collider removed since the contact (a bullet that hit) is nobody's.
bool IsPlayer(const Contact& c) {
    const Component* other = c.collider.Get();
    return other && other->CompareTag("Player");
}

}  // namespace

void ZombieAI::OnCollisionEnter(const Contact& c) {
    if (!IsPlayer(c)) return;
    isInRange = false;
    anim->SetBool("Walk", false);
    if (!dead) anim->SetTrigger("Attack");
}

void ZombieAI::OnCollisionExit(const Contact& c) {
    if (!IsPlayer(c)) return;
    isInRange = true;
    anim->SetBool("Walk", true);
}

void ZombieAI::ReduceEnemyHealth(float damage) {
    enemyHealth -= damage;
    if (enemyHealth >= kReactionLow && enemyHealth <= kReactionHigh) {
        const Transform& at = ChildAt(transform(), kBloodPointChild, "ZombieAI blood point");
        Destroy(Instantiate(*bloodeffect, at.position(), at.rotation()), kBloodLife);
        anim->SetTrigger("Hit");
        return;
    }
    if (enemyHealth > 0.0f || dead) return;

    dead = true;
    EnemyKill::ShareDeath(*this);
    UIManager::instance->AddToReward(destroyPoints, EnemyKill::SpawnIndexOf(*this));
    anim->SetTrigger("Death");
    EnemyKill::RemoveMiniMapIcon(*this);
    Destroy(&gameObject(), kRemovalDelay);
}

}  // namespace ms
