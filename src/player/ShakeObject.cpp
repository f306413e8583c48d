#include "player/ShakeObject.h"

#include "level/SceneLookups.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace ms {

void ShakeObject::Bind(TypeBuilder<ShakeObject>& t) {
    t.State("shakeTimer", &ShakeObject::shakeTimer)
     .State("shakeAmount", &ShakeObject::shakeAmount)
     .Method("ShakeCamera", &ShakeObject::ShakeCamera);
}

void ShakeObject::Update() {
    // While game time stands still (pause, result screens) the timer cannot run down, so shaking
    // then would jitter the camera for as long as the pause lasts and leave it off its place.
    if (shakeTimer < 0.0f || Time::deltaTime() <= 0.0f) return;
    const Vec2 offset = Random::InsideUnitCircle();
    Vec3 position = transform().position();
    position.x += offset.x * shakeAmount;
    position.y += offset.y * shakeAmount;
    transform().SetPosition(position);
    shakeTimer -= Time::deltaTime();
}

void ShakeObject::ShakeCamera(float shakePower, float shakeDuration) {
    shakeAmount = shakePower;
    shakeTimer = shakeDuration;
}

ShakeObject& ShakeObject::OnMainCamera() {
    const Scene* scene = Engine::Current().ActiveScene();
    if (scene) {
        for (const auto& object : scene->Objects()) {
            if (object->activeInHierarchy() && !object->IsPendingRemoval() && object->CompareTag("MainCamera")) {
                return Need(object->GetComponent<ShakeObject>(), "ShakeObject on the main camera '" + object->name() + "'");
            }
        }
    }
    ThrowMissing("the main camera (an active object tagged MainCamera)");
}

}  // namespace ms
