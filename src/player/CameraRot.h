#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

// Circles its object around a target at 30 degrees per second of game time, always facing it.
class CameraRot : public Component {
    MS_COMPONENT(CameraRot, Component)
public:
    static void Bind(TypeBuilder<CameraRot>& t);

    void Update() override;

    Ref<Transform> selectTargetObject;
};

}  // namespace ms
