#include "platform/standins/FollowCamera.h"

#include <algorithm>

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"

namespace ms {

void FollowCamera::Bind(TypeBuilder<FollowCamera>& t) {
    t.Field("target", &FollowCamera::target)
     .Field("distance", &FollowCamera::distance)
     .Field("height", &FollowCamera::height)
     .Field("smoothing", &FollowCamera::smoothing)
     .Field("lookAtHeight", &FollowCamera::lookAtHeight)
     .Method("Snap", &FollowCamera::Snap);
}

Vec3 FollowCamera::WantedPosition(const Transform& followed) const {
    Vec3 back = followed.forward();
    back.y = 0;
    back = back.Normalized();
    if (back.SqrLength() == 0) back = Vec3::Forward();  // looking straight up or down
    return followed.position() - back * distance + Vec3::Up() * height;
}

void FollowCamera::LateUpdate() {
    const Transform* followed = target.Get();
    if (!followed) return;
    Transform& self = transform();
    const Vec3 wanted = WantedPosition(*followed);
    const float t = smoothing > 0 ? std::clamp(smoothing * Time::deltaTime(), 0.0f, 1.0f) : 1.0f;
    self.SetPosition(Lerp(self.position(), wanted, t));
    const Vec3 look = followed->position() + Vec3::Up() * lookAtHeight;
    if ((look - self.position()).SqrLength() > 1e-8f) self.LookAt(look);
}

void FollowCamera::Snap() {
    const Transform* followed = target.Get();
    if (!followed) return;
    transform().SetPosition(WantedPosition(*followed));
    transform().LookAt(followed->position() + Vec3::Up() * lookAtHeight);
}

}  // namespace ms
