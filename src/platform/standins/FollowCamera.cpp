#include "platform/standins/FollowCamera.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/physicscomp/Physics.h"

namespace ms {

namespace {

// Kept between the swept sphere and the surface it met, so rounding never leaves them overlapping.
constexpr float kSkin = 0.02f;
// A sphere too small to sweep is as good as a ray; this keeps the query valid.
constexpr float kSmallestRadius = 0.01f;
// How far the arm may swing toward straight up when the target is backed against a wall; short
// of vertical so the camera still has a heading to look down along.
constexpr float kMostSwing = 0.85f;

}  // namespace

void FollowCamera::Bind(TypeBuilder<FollowCamera>& t) {
    t.Field("target", &FollowCamera::target)
     .Field("distance", &FollowCamera::distance)
     .Field("height", &FollowCamera::height)
     .Field("smoothing", &FollowCamera::smoothing)
     .Field("lookAtHeight", &FollowCamera::lookAtHeight)
     .Field("collisionRadius", &FollowCamera::collisionRadius)
     .Field("minDistance", &FollowCamera::minDistance)
     .Field("returnSpeed", &FollowCamera::returnSpeed)
     .Field("layerMask", &FollowCamera::layerMask)
     .Method("Snap", &FollowCamera::Snap);
}

Vec3 FollowCamera::WantedPosition(const Transform& followed) const {
    Vec3 back = followed.forward();
    back.y = 0;
    back = back.Normalized();
    if (back.SqrLength() == 0) back = Vec3::Forward();  // looking straight up or down
    return followed.position() - back * distance + Vec3::Up() * height;
}

Vec3 FollowCamera::LookPoint(const Transform& followed) const {
    return followed.position() + Vec3::Up() * lookAtHeight;
}

void FollowCamera::OnEnable() { placed_ = false; }

float FollowCamera::ClearLength(const Vec3& from, const Vec3& direction, float length) const {
    ColliderHit hit;
    const float radius = std::max(collisionRadius, kSmallestRadius);
    // Only static geometry blocks the view: the target and whatever walks past ride bodies.
    if (!Physics::SphereCast(from, radius, direction, length, &hit, static_cast<std::uint32_t>(layerMask), false,
                             false)) {
        return length;
    }
    return std::max(0.0f, hit.distance - kSkin);
}

void FollowCamera::Place(const Vec3& look, const Vec3& rig, float dt) {
    Transform& self = transform();
    const Vec3 offset = rig - look;
    const float full = offset.Length();
    if (full < 1e-4f) {
        self.SetPosition(rig);  // nothing to look along
        return;
    }
    const Vec3 dir = offset / full;
    const float clear = ClearLength(look, dir, full);
    // In at once, so the view never crosses a wall; out gradually, so it does not jump back.
    arm_ = dt > 0 && returnSpeed > 0 ? std::min(clear, arm_ + returnSpeed * dt) : clear;

    Vec3 position = look + dir * arm_;
    const float nearest = std::min(minDistance, full);
    if (arm_ < nearest) {
        // Swing the arm up over the look point, the more the shorter it is; at `nearest` this
        // meets the straight arm, and the length is still the eased one, so nothing jumps.
        const float swing = kMostSwing * (1.0f - arm_ / nearest);
        const Vec3 swung = (dir * (1.0f - swing) + Vec3::Up() * swing).Normalized();
        if (swung.SqrLength() > 0) position = look + swung * ClearLength(look, swung, arm_);
    }
    self.SetPosition(position);
    if ((look - position).SqrLength() > 1e-8f) self.LookAt(look);
}

void FollowCamera::LateUpdate() {
    const Transform* followed = target.Get();
    if (!followed) return;
    // The rig starts where the camera stands, so the first frames glide rather than jump.
    if (!placed_) rig_ = transform().position();
    const float dt = Time::deltaTime();
    const float t = smoothing > 0 ? std::clamp(smoothing * dt, 0.0f, 1.0f) : 1.0f;
    rig_ = Lerp(rig_, WantedPosition(*followed), t);
    Place(LookPoint(*followed), rig_, placed_ ? dt : 0.0f);
    placed_ = true;
}

void FollowCamera::Snap() {
    const Transform* followed = target.Get();
    if (!followed) return;
    rig_ = WantedPosition(*followed);
    Place(LookPoint(*followed), rig_, 0.0f);
    placed_ = true;
}

}  // namespace ms
