/*
 * Keeps the parent tree and converts between local and world space. Only local values are stored:
 * world getters recurse up the parent chain on every call, and world setters convert through the
 * parent before storing. SetParent moves an object between its parent's child list and the scene's
 * root list.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <atomic>

#include "platform/core/Bind.h"
#include "platform/core/Diagnostic.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace ms {

void Transform::Bind(TypeBuilder<Transform>&) {}

std::uint64_t Transform::NextStamp() {
    // Atomic: the loading thread builds transforms while the main thread moves others.
    static std::atomic<std::uint64_t> counter{0};
    // fetch_add returns the old value, so the first stamp is 1. Relaxed order is enough, as the
    // stamp only has to be unique and increasing and publishes no other data.
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    // A root reports 0 whatever its place among the scene's roots.
    if (!parent_) return 0;
    const auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    // Setting the same parent again keeps the sibling order and the stamp.
    if (newParent == parent_) return;
    GameObject& self = gameObject();
    if (newParent) {
        // IsChildOf counts the object itself, so self-parenting is refused too. Either link would
        // close a cycle, and the walks up the parent chain would never end.
        MS_FAIL_COND(newParent->IsChildOf(*this), "SetParent",
                     "'" + self.name() + "' cannot become a child of its own descendant '" +
                         newParent->gameObject().name() + "'");
        MS_FAIL_COND(newParent->gameObject().scene() != self.scene(), "SetParent",
                     "'" + self.name() + "' and '" + newParent->gameObject().name() + "' are not in the same scene");
    }
    // Read the world pose before relinking: it is derived from the old parent chain.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();

    Scene* scene = self.scene();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
    } else if (scene) {
        auto& roots = scene->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), &self), roots.end());
    }
    parent_ = newParent;
    Touch();
    if (parent_) {
        parent_->children_.push_back(this);
    } else if (scene) {
        scene->roots_.push_back(&self);
    }

    // The setters already convert through the new parent here. Scale is divided per axis: world
    // scale 6 under a parent scale of 2 gives local 3, and a zero parent axis gives 0 instead of a
    // division by zero.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::One();
        localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                       ps.z != 0 ? worldScale.z / ps.z : 0};
    }
    if (self.inWorld_) self.RefreshActive();
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    // Scale, then rotate, then move: with position (5,0,0), scale 2 and no rotation, the point
    // (1,0,0) lands at (7,0,0) in the parent's space.
    const Vec3 inParent = localPosition_ + localRotation_ * Scale(localScale_, local);
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    // Undoes TransformPoint in reverse, outermost ancestor first, so (7,0,0) in that example
    // returns to (1,0,0). An axis scaled to zero cannot be recovered and yields 0.
    const Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    const Vec3 p = localRotation_.Inverse() * (inParent - localPosition_);
    return {localScale_.x != 0 ? p.x / localScale_.x : 0, localScale_.y != 0 ? p.y / localScale_.y : 0,
            localScale_.z != 0 ? p.z / localScale_.z : 0};
}

Vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

// Multiplies axis by axis and ignores rotations between levels, so under a rotated, unevenly
// scaled parent it is only an approximation.
Vec3 Transform::lossyScale() const { return parent_ ? Scale(parent_->lossyScale(), localScale_) : localScale_; }

void Transform::SetPosition(const Vec3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Touch();
}

void Transform::SetRotation(const Quat& r) {
    // Normalizing keeps rounding errors from building up over repeated turns.
    localRotation_ = (parent_ ? parent_->rotation().Inverse() * r : r).Normalized();
    Touch();
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& r) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    localRotation_ = (parent_ ? parent_->rotation().Inverse() * r : r).Normalized();
    // One stamp covers both changes.
    Touch();
}

void Transform::Translate(const Vec3& delta, Space relativeTo) {
    // TransformDirection only rotates, so an object's scale does not stretch the distance moved.
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vec3& eulerDegrees, Space relativeTo) {
    const Quat q = Quat::Euler(eulerDegrees);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes; on the left, as below, about
        // the world's.
        SetLocalRotation(localRotation_ * q);
    } else {
        SetRotation(q * rotation());
    }
}

void Transform::Rotate(const Vec3& axis, float degrees, Space relativeTo) {
    const Quat q = Quat::AngleAxis(degrees, axis);
    if (relativeTo == Space::Self) {
        SetLocalRotation(localRotation_ * q);
    } else {
        SetRotation(q * rotation());
    }
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    const Quat q = Quat::AngleAxis(degrees, axis);
    // Swings the offset from the pivot: half a turn about the up axis through (1,0,0) takes
    // (3,0,0) to (-1,0,0).
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 dir = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (dir.SqrLength() < 1e-12f) return;
    SetRotation(Quat::LookRotation(dir, worldUp));
}

}  // namespace ms
