#pragma once

#include "platform/core/Component.h"

namespace ms {

// An enemy's bullet: flies off with an impulse and hurts only the player. Any other contact leaves
// it in the world, bouncing or rolling, until it reaches the player or its lifetime ends.
class EnemyBulletMover : public Component {
    MS_COMPONENT(EnemyBulletMover, Component)
public:
    static void Bind(TypeBuilder<EnemyBulletMover>& t);

    void Start() override;
    void OnCollisionEnter(const Contact& contact) override;

    float Lifetime = 0.0f;
    float Speed = 80.0f;
    float enemyDamage = 0.5f;
};

}  // namespace ms
