#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"

namespace ms {

class Animator;

// The robot shooter's idle animation driver: for the robot's whole life it blends the "Idle" float
// towards a randomly chosen idle variant, holds it for a while and picks the next.
class EnemyRobotMover : public Component {
    MS_COMPONENT(EnemyRobotMover, Component)
public:
    // Blend step per frame, and how long a reached variant is held.
    static constexpr float kBlendStep = 0.01f;
    static constexpr float kHoldSeconds = 8.0f;

    static void Bind(TypeBuilder<EnemyRobotMover>& t);

    void Awake() override;
    void Start() override;

    // One cycle of the idle blend; it starts the next cycle itself.
    Sequence IdleRoutine();
    // Called by animation data: stops the robot's navigation agent.
    void DisableThings();

    Ref<Animator> animator;
    int maxIdleAnim = 0;
    int random = 0;
};

}  // namespace ms
