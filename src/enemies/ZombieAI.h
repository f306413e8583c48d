#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Template.h"

namespace ms {

class Animator;
class NavMeshAgent;

// A zombie: walks on the walkable mesh towards the player while the player is within range, stops
// and attacks when its body touches the player, and shows a blood effect and a flinch on a hit that
// does not kill. Its hit volume (ZombieCombat) does the damage.
class ZombieAI : public Component {
    MS_COMPONENT(ZombieAI, Component)
public:
    static void Bind(TypeBuilder<ZombieAI>& t);

    // The zombie that most recently reached its first frame; every zombie's hit volume asks it.
    static Ref<ZombieAI> instance;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnCollisionEnter(const Contact& c) override;
    void OnCollisionExit(const Contact& c) override;

    void ReduceEnemyHealth(float damage);

    Ref<NavMeshAgent> agent;
    Ref<Animator> anim;
    TemplateRef bloodeffect;
    Ref<Transform> target;
    float enemyHealth = 0.0f;
    // A squared distance: compared with the squared distance to the player.
    float maxRange = 0.0f;
    Vec3 playerPos;
    bool continousAttack = false;
    bool isInRange = true;
    int destroyPoints = 0;
    bool dead = false;
};

}  // namespace ms
