#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

class Rigidbody;

// Spins the wheels with the distance the body travels: every frame entries 0 and 1 of `tyres`
// turn about their own x axis by the frame's game time x `speed` x the body's speed, in degrees.
// The direction of travel does not matter, and paused time leaves them still.
class TyreMovement : public Component {
    MS_COMPONENT(TyreMovement, Component)
public:
    static void Bind(TypeBuilder<TyreMovement>& t);

    std::vector<Ref<Transform>> tyres;
    float speed = 0.0f;  // degrees per unit travelled
    Ref<Rigidbody> rb;   // from the same object, before the first frame

    void Start() override;
    void Update() override;
};

}  // namespace ms
