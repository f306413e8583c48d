#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

class Rigidbody;

// Smoke from the truck's tyres where they meet the street, as thick as the tyres slip: sliding
// sideways, spinning on the spot, or pulling away hard. Below `slipStart` (metres per second of
// slip) there is none; at `slipFull` each wheel puffs `rate` times a second. The puffs go into the
// drawn particle system (nothing without a window).
class TyreSmoke : public Component {
    MS_COMPONENT(TyreSmoke, Component)
public:
    static void Bind(TypeBuilder<TyreSmoke>& t);

    void Start() override;
    void Update() override;

    // The slip, in metres per second, of a body moving at `velocity` whose forward speed was
    // `lastForward` a frame of `dt` ago, seen along `forward` and `right`, turning at `yawRate`
    // degrees a second with its wheels `halfLength` from its middle.
    static float Slip(const Vec3& velocity, const Vec3& forward, const Vec3& right, float lastForward, float dt,
                      float yawRate, float halfLength);

    std::vector<Ref<Transform>> wheels;
    float wheelRadius = 1.0f;  // the puffs start this far below each wheel's middle
    float slipStart = 2.0f;
    float slipFull = 8.0f;
    float rate = 30.0f;
    Color color{0.78f, 0.76f, 0.74f, 0.55f};
    float size = 0.9f;
    float life = 1.4f;
    Ref<Rigidbody> rb;  // from the same object, before the first frame
    float slip = 0;     // last frame's

private:
    float carry_ = 0;  // part of a puff owed from earlier frames
    float lastForward_ = 0;
    float lastYaw_ = 0;
    bool started_ = false;
};

}  // namespace ms
