#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Template.h"

namespace ms {

class Animator;
class Rigidbody;
class Slider;

// The grounded gunner: an enemy on foot that walks forward under its animation ("WalkSpeed") and,
// while the player is within range, faces the player and fires a volley (one shot per muzzle) every
// `fireRate` seconds. `maxRange` holds a squared distance. It keeps its own health: at the kill it
// gives its points once, breaks apart when its first child is a "SparkEffect", and goes 2 s later.
class EnemyFireGrounded : public Component {
    MS_COMPONENT(EnemyFireGrounded, Component)
public:
    static void Bind(TypeBuilder<EnemyFireGrounded>& t);

    void Start() override;
    void Update() override;
    void OnAnimatorMove(const Vec3& deltaPosition, float deltaYawDegrees) override;

    // The shooting animation goes off once, 7 s after the first frame.
    void StopMovement();
    void StartAnimation();
    void StopAnimation();
    // Health and bar fall on every call, also after the kill; the kill itself happens once.
    void ReduceEnemyHealth(float damage);
    // The body's parts fall and scatter under physics.
    void Explode();

    TemplateRef bullet;
    Ref<Transform> target;
    std::vector<Ref<Transform>> bulletSpawnLocation;
    float fireRate = 1.0f;
    float maxRange = 2500.0f;
    float enemyHealth = 100.0f;
    Ref<GameObject> mainCanvas;
    Ref<Slider> healthSlider;
    Ref<Animator> anime;
    Vec3 playerPos;
    bool dead = false;
    bool lockToY = true;
    bool isInRange = false;
    bool triggerAnime = true;
    float nextFireTime = 0.0f;
    int destroyPoints = 0;
    Ref<Rigidbody> rb;
};

}  // namespace ms
