/*
 * Aims at the target, then orbits it about the vertical axis each frame, a full circle taking 12
 * seconds of game time.
 */
#include "player/CameraRot.h"

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace ms {

void CameraRot::Bind(TypeBuilder<CameraRot>& t) { t.Field("selectTargetObject", &CameraRot::selectTargetObject); }

void CameraRot::Update() {
    const Transform& target = *selectTargetObject;
    transform().LookAt(target);
    transform().RotateAround(target.position(), Vec3::Up(), 30.0f * Time::deltaTime());
}

}  // namespace ms
