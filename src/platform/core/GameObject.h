#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace ms {

class Scene;

// A scene object: name, tag, layer, its own active flag, its components (the first is its Transform).
// Objects in a scene are owned by it; template objects (prototypes) belong to no scene, never run
// hooks and are only copied.
class GameObject : public Object {
public:
    static constexpr const char* kRefTypeName = "GameObject";

    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    // A new layer counts as a change of the transform: systems that mirror an object watch its stamp.
    void SetLayer(int l) {
        if (l == layer_) return;
        layer_ = l;
        transform_->Touch();
    }

    Transform& transform() const { return *transform_; }
    Scene* scene() const { return scene_; }
    bool IsPrototype() const { return scene_ == nullptr; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool IsPendingRemoval() const { return pendingRemoval_; }

    // Adds a component; on an active object in a scene it wakes at once (creation hook, enable hook).
    Component* AddComponent(const TypeInfo& type);
    template <class T> T* AddComponent() { return static_cast<T*>(AddComponent(T::StaticType())); }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    Component* GetComponent(const TypeInfo& type) const;
    Component* GetComponentInChildren(const TypeInfo& type, bool includeInactive) const;  // self first, depth first
    Component* GetComponentInParent(const TypeInfo& type) const;                          // self first
    void GetComponentsInChildren(const TypeInfo& type, bool includeInactive, std::vector<Component*>& out) const;

    template <class T> T* GetComponent() const { return static_cast<T*>(GetComponent(T::StaticType())); }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        return static_cast<T*>(GetComponentInChildren(T::StaticType(), includeInactive));
    }
    template <class T> T* GetComponentInParent() const {
        return static_cast<T*>(GetComponentInParent(T::StaticType()));
    }

    // The object this one was copied from (a template object, say); empty when it was made directly.
    // A data reload follows it to bring changed template fields to the live copies.
    ObjectId origin() const { return origin_; }
    void SetOrigin(ObjectId id) { origin_ = id; }

    std::string DebugName() const override { return name_; }
    // "/Root/Child/Leaf" within its scene or template.
    std::string Path() const;

private:
    friend class Scene;
    friend class Component;
    friend class Transform;
    friend class Template;

    GameObject(std::string name, Scene* scene);
    // Recomputes the cached hierarchy flag below this object and runs enable/disable hooks.
    void RefreshActive();
    // The object entered the running world (scene load or copy): wake it and its children.
    void EnterWorld();

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // false until the object enters the running world
    bool inWorld_ = false;
    bool pendingRemoval_ = false;
    bool doomed_ = false;  // removed from the scene; deleted at the end of the flush
    Scene* scene_;
    ObjectId origin_;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }

}  // namespace ms
