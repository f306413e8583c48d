/*
 * Moves, aims and fires a gunner on foot and takes its damage up to the kill. Update refreshes the
 * target, the offset to the player and the animator flags, while OnAnimatorMove turns the
 * "WalkSpeed" value into steps along the facing that Update set. Hits come in through
 * ReduceEnemyHealth, whose kill branch sets dead; after that Update no longer turns or fires but
 * still sets "Fire" by range. StopAnimation does not touch the animator: it arms triggerAnime,
 * which a later frame in range uses up to set "Shoot".
 */
#include "enemies/EnemyFireGrounded.h"

#include "enemies/EnemyKill.h"
#include "level/GameManager.h"
#include "platform/animationcomp/Animator.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/CharacterController.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/ui/Slider.h"
#include "ui/UIManager.h"

namespace ms {
namespace {

constexpr float kStopMovementDelay = 7.0f;
constexpr float kRemovalDelay = 2.0f;

}  // namespace

void EnemyFireGrounded::Bind(TypeBuilder<EnemyFireGrounded>& t) {
    t.Field("bullet", &EnemyFireGrounded::bullet)
     .Field("target", &EnemyFireGrounded::target)
     .Field("bulletSpawnLocation", &EnemyFireGrounded::bulletSpawnLocation)
     .Field("fireRate", &EnemyFireGrounded::fireRate)
     .Field("maxRange", &EnemyFireGrounded::maxRange)
     .Field("enemyHealth", &EnemyFireGrounded::enemyHealth)
     .Field("mainCanvas", &EnemyFireGrounded::mainCanvas)
     .Field("healthSlider", &EnemyFireGrounded::healthSlider)
     .State("anime", &EnemyFireGrounded::anime)
     .State("playerPos", &EnemyFireGrounded::playerPos)
     .State("dead", &EnemyFireGrounded::dead)
     .Field("lockToY", &EnemyFireGrounded::lockToY)
     .State("isInRange", &EnemyFireGrounded::isInRange)
     .State("triggerAnime", &EnemyFireGrounded::triggerAnime)
     .State("nextFireTime", &EnemyFireGrounded::nextFireTime)
     .Field("destroyPoints", &EnemyFireGrounded::destroyPoints)
     .State("rb", &EnemyFireGrounded::rb)
     .Method("StopMovement", &EnemyFireGrounded::StopMovement)
     .Method("StartAnimation", &EnemyFireGrounded::StartAnimation)
     .Method("StopAnimation", &EnemyFireGrounded::StopAnimation)
     .Method("ReduceEnemyHealth", &EnemyFireGrounded::ReduceEnemyHealth)
     .Method("Explode", &EnemyFireGrounded::Explode);
}

void EnemyFireGrounded::Start() {
    rb = GetComponent<Rigidbody>();
    anime = GetComponent<Animator>();
    Invoke("StopMovement", kStopMovementDelay);
}

void EnemyFireGrounded::OnAnimatorMove(const Vec3&, float) {
    // The walk comes from the controller's "WalkSpeed" curve, not from the clip's own root motion.
    // A character controller on the gunner, when it has one, keeps the walk out of walls.
    if (!anime) return;
    Transform& t = transform();
    // Scaled by frame time, so the pace does not depend on frame rate: a "WalkSpeed" of 2 over a
    // 0.02 s frame moves the gunner 0.04 units.
    const Vec3 step = t.forward() * (anime->GetFloat("WalkSpeed") * Time::deltaTime());
    CharacterController* walker = GetComponent<CharacterController>();
    if (walker && walker->IsActiveAndEnabled()) {
        walker->Move(step);
    } else {
        t.SetPosition(t.position() + step);
    }
}

void EnemyFireGrounded::StopMovement() {
    if (anime) anime->SetBool("Shoot", false);
}

void EnemyFireGrounded::Update() {
    // The bar turns to the target stored before this frame's refresh, and the check covers a first
    // frame on which no target is set yet.
    if (target) mainCanvas->transform().LookAt(*target);
    target = &GameManager::instance->activePlayer->transform();
    const Transform& aim = *target;
    playerPos = aim.position() - transform().position();

    // A gunner template always has a controller: "Fire" is set without asking.
    Animator& animator = *anime;
    // Both sides are squared, which saves a square root: the default 2500 means 50 units. A player
    // at exactly that distance counts as out of range.
    if (playerPos.SqrLength() < maxRange) {
        animator.SetBool("Fire", true);
        isInRange = true;
    } else {
        animator.SetBool("Fire", false);
        isInRange = false;
        // Arms the trigger again, so the next frame in range sets "Shoot" once more.
        StopAnimation();
        return;
    }
    if (dead) return;

    transform().LookAt(aim);
    // Keeps only the yaw, so a player standing higher or lower does not tilt the body. The muzzles
    // are aimed one by one below and still pitch towards the player.
    if (lockToY) transform().SetEulerAngles({0, transform().eulerAngles().y, 0});

    const GameManager& gm = *GameManager::instance;
    if (!gm.gameOver && !gm.isTransforming) {
        const float now = static_cast<float>(Time::time());
        if (now > nextFireTime) {
            // The next volley is timed from this one, not from the last planned time. With a
            // fireRate of 1, a gunner that was out of range for 10 s fires one volley at once and
            // the next a second later, with no burst to catch up.
            nextFireTime = now;
            for (const Ref<Transform>& muzzle : bulletSpawnLocation) {
                Transform& m = *muzzle;
                m.LookAt(aim);
                Instantiate(*bullet, m.position(), m.rotation());
            }
            nextFireTime += fireRate;
        }
    }
    if (triggerAnime) {
        triggerAnime = false;
        StartAnimation();
    }
}

void EnemyFireGrounded::StartAnimation() {
    if (anime) anime->SetBool("Shoot", true);
}

void EnemyFireGrounded::StopAnimation() { triggerAnime = true; }

void EnemyFireGrounded::ReduceEnemyHealth(float damage) {
    enemyHealth -= damage;
    healthSlider->SetValue(enemyHealth);
    if (enemyHealth > 0.0f || dead) return;
    EnemyKill::ShareDeath(*this);

    UIManager::instance->AddToReward(destroyPoints, EnemyKill::SpawnIndexOf(*this));
    Transform& self = transform();
    if (self.childCount() > 0) {
        // Only the first child is looked at, so the effect has to stay at index 0 in the template
        // for the body to break apart.
        GameObject& first = self.GetChild(0)->gameObject();
        if (first.CompareTag("SparkEffect")) {
            first.SetActive(true);
            Explode();
            // The animator goes off so that it no longer poses the parts that Explode has just
            // handed to physics.
            if (anime) anime->SetEnabled(false);
        }
    }
    dead = true;
    if (anime) anime->SetTrigger("Dead");
    mainCanvas->SetActive(false);
    self.SetParent(nullptr, true);
    // Only the gunner's own rigidbody is removed; those on its child parts stay, so loose parts
    // keep falling until the object goes.
    if (Rigidbody* body = GetComponent<Rigidbody>()) ::ms::Destroy(body);
    ::ms::Destroy(&gameObject(), kRemovalDelay);
    EnemyKill::RemoveMiniMapIcon(*this);
}

// Frees the rigidbodies first and then switches on the box colliders, so the parts can land on
// things instead of dropping through them.
void EnemyFireGrounded::Explode() {
    std::vector<Component*> found;
    gameObject().GetComponentsInChildren(Rigidbody::StaticType(), false, found);
    for (Component* c : found) static_cast<Rigidbody*>(c)->SetIsKinematic(false);
    // Emptied so that the second loop works on box colliders alone.
    found.clear();
    gameObject().GetComponentsInChildren(BoxCollider::StaticType(), false, found);
    for (Component* c : found) c->SetEnabled(true);
}

}  // namespace ms
