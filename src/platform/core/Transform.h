#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"

namespace ms {

enum class Space { Self, World };

// Position, rotation and scale of a scene object, relative to its parent. Every object has exactly
// one, as its first component. World values are derived from the parent chain when asked.
class Transform : public Component {
    MS_COMPONENT(Transform, Component)
public:
    static void Bind(TypeBuilder<Transform>& t);

    Transform* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    // Null when out of range.
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    int GetSiblingIndex() const;
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too
    // Null parent makes it a root. With worldPositionStays the world pose is kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p) {
        localPosition_ = p;
        Touch();
    }
    void SetLocalRotation(const Quat& r) {
        localRotation_ = r.Normalized();
        Touch();
    }
    void SetLocalScale(const Vec3& s) {
        localScale_ = s;
        Touch();
    }
    Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(const Vec3& e) {
        localRotation_ = Quat::Euler(e);
        Touch();
    }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& r);
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(const Vec3& e) { SetRotation(Quat::Euler(e)); }
    void SetPositionAndRotation(const Vec3& p, const Quat& r);

    Vec3 forward() const { return rotation() * Vec3::Forward(); }
    Vec3 right() const { return rotation() * Vec3::Right(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }

    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const { return rotation().Inverse() * world; }

    void Translate(const Vec3& delta, Space relativeTo = Space::Self);
    void Rotate(const Vec3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vec3& axis, float degrees, Space relativeTo = Space::Self);
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    // Turns forward toward the target point, up as close to worldUp as possible.
    void LookAt(const Vec3& target, const Vec3& worldUp = Vec3::Up());
    void LookAt(const Transform& target, const Vec3& worldUp = Vec3::Up()) { LookAt(target.position(), worldUp); }

    // Every change gives a transform a new stamp from one counter shared by all transforms, so the
    // newest stamp along the parent chain changes exactly when the world pose may have: systems that
    // mirror poses compare one number instead of the whole chain.
    std::uint64_t stamp() const { return stamp_; }
    std::uint64_t ChainStamp() const {
        std::uint64_t newest = stamp_;
        for (const Transform* t = parent_; t; t = t->parent_) newest = newest > t->stamp_ ? newest : t->stamp_;
        return newest;
    }

private:
    friend class GameObject;
    friend class Scene;
    friend class Template;

    // The stamp and the parent first: ChainStamp, which systems call for every object every step,
    // then reads one cache line per transform.
    std::uint64_t stamp_ = NextStamp();
    Transform* parent_ = nullptr;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::One();
    std::vector<Transform*> children_;

    static std::uint64_t NextStamp();
    void Touch() { stamp_ = NextStamp(); }
};

}  // namespace ms
