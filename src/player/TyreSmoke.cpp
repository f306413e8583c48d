/*
 * Turns tyre slip into smoke puffs. Each Update reads the body's velocity and heading, passes them
 * to Slip with the values kept from the last frame, and maps the result to an emission amount
 * between 0 and 1. Whole puffs are burst under every wheel that still exists, and the fraction is
 * carried on.
 */
#include "player/TyreSmoke.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/view/ParticleBurst.h"

namespace ms {

void TyreSmoke::Bind(TypeBuilder<TyreSmoke>& t) {
    t.Field("wheels", &TyreSmoke::wheels)
     .Field("wheelRadius", &TyreSmoke::wheelRadius).Range(0, 10)
     .Field("slipStart", &TyreSmoke::slipStart).Range(0, 100)
     .Field("slipFull", &TyreSmoke::slipFull).Range(0.01, 100)
     .Field("rate", &TyreSmoke::rate).Range(0, 200)
     .Field("color", &TyreSmoke::color)
     .Field("size", &TyreSmoke::size).Range(0.01, 10)
     .Field("life", &TyreSmoke::life).Range(0.05, 10)
     .State("rb", &TyreSmoke::rb)
     .State("slip", &TyreSmoke::slip);
}

void TyreSmoke::Start() { rb = GetComponent<Rigidbody>(); }

float TyreSmoke::Slip(const Vec3& velocity, const Vec3& forward, const Vec3& right, float lastForward, float dt,
                      float yawRate, float halfLength) {
    const float along = Dot(velocity, forward);
    const float sideways = std::fabs(Dot(velocity, right));
    // Turning: the ends of the truck scrub sideways at the yaw rate times their distance out.
    const float swing = std::fabs(yawRate) * kDeg2Rad * halfLength;
    // Pulling away or braking harder than the tyres grip (about 0.4 g) spins or locks them.
    const float accel = dt > 0 ? std::fabs(along - lastForward) / dt : 0.0f;
    // The first 4 units of acceleration are free. Going from 10 to 10.2 in 0.02 s is 10, so it
    // adds (10 - 4) * 0.5 = 3.
    const float wheelspin = std::max(accel - 4.0f, 0.0f) * 0.5f;
    return sideways + swing + wheelspin;
}

void TyreSmoke::Update() {
    const Rigidbody* body = rb.Get();
    const float dt = Time::deltaTime();
    // Zero frame time would divide by zero in the yaw rate below.
    if (!body || !(dt > 0)) return;
    const Transform& t = transform();
    const Vec3 v = body->GetVelocity();
    const Vec3 forward = t.forward();
    const float yaw = t.eulerAngles().y;
    float yawRate = 0;
    if (started_) {
        float d = yaw - lastYaw_;
        // Takes the short way round the circle: from 359 to 1 degrees, -358 becomes +2.
        d -= 360.0f * std::round(d / 360.0f);
        yawRate = d / dt;
    }
    // The first frame has no history, so it passes its own forward speed and a yaw rate of 0,
    // which avoids a false jolt.
    slip = Slip(v, forward, t.right(), started_ ? lastForward_ : Dot(v, forward), dt, yawRate, 1.75f);
    lastForward_ = Dot(v, forward);
    lastYaw_ = yaw;
    started_ = true;

    gfx::ParticleSystem* ps = ParticleBurst::Target();
    // With the defaults 2 and 8, a slip of 5 gives 0.5. The floor keeps the divisor positive when
    // both limits meet.
    const float amount = std::clamp((slip - slipStart) / std::max(slipFull - slipStart, 0.01f), 0.0f, 1.0f);
    if (!ps || amount <= 0 || wheels.empty()) {
        carry_ = 0;
        return;
    }
    // At amount 0.5, rate 30 and 0.02 s this adds 0.3, so the fourth frame reaches 1.2, emits one
    // puff and keeps 0.2.
    carry_ += amount * rate * dt;
    const int puffs = static_cast<int>(carry_);
    carry_ -= static_cast<float>(puffs);
    if (puffs == 0) return;
    const Color end{color.r, color.g, color.b, color.a * 0.5f};
    for (const Ref<Transform>& w : wheels) {
        const Transform* wheel = w.Get();
        if (!wheel) continue;
        const Vec3 at = wheel->position() - Vec3::Up() * wheelRadius;
        // Left behind: a little of the body's speed, drifting up and spreading.
        ps->Burst(at, color, puffs, 1.2f, life, size, {end, 3.0f, -0.15f, 0.9f, v * 0.15f + Vec3{0, 0.6f, 0}});
    }
}

}  // namespace ms
