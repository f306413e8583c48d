/*
 * Rolls two wheels in step with the body's speed. Start caches the Rigidbody that Update reads
 * each frame.
 */
#include "player/TyreMovement.h"

#include "level/SceneLookups.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/physicscomp/Rigidbody.h"

namespace ms {

void TyreMovement::Bind(TypeBuilder<TyreMovement>& t) {
    t.Field("tyres", &TyreMovement::tyres).Field("speed", &TyreMovement::speed).State("rb", &TyreMovement::rb);
}

void TyreMovement::Start() { rb = GetComponent<Rigidbody>(); }

void TyreMovement::Update() {
    const Rigidbody& body = Need(rb.Get(), "TyreMovement.rb (a Rigidbody on '" + gameObject().name() + "')");
    // Degrees for this frame: at `speed` 60, a body doing 10 units a second over a 0.02 s frame
    // turns the wheels 12 degrees.
    const float angle = Time::deltaTime() * speed * body.GetVelocity().Length();
    for (int i = 0; i < 2; ++i) {
        Transform* tyre = At(tyres, i, "TyreMovement.tyres").Get();
        Need(tyre, "TyreMovement.tyres entry " + std::to_string(i)).Rotate(Vec3::Right(), angle, Space::Self);
    }
}

}  // namespace ms
