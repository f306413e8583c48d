/*
 * Turns the object a little each frame, scaled by frame time.
 */
#include "ui/MenuButtonRotate.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace ms {

void MenuButtonRotate::Update() { transform().Rotate(Vec3{0, 0, 1}, 39.0f * Time::deltaTime(), Space::Self); }

}  // namespace ms
