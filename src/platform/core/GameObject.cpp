/*
 * Keeps an object's components and its cached activeInHierarchy_ flag, and searches the tree
 * around it. EnterWorld marks a subtree as part of the world, then RefreshActive works from parent
 * to child, waking components or disabling them as the flag changes. SetActive and AddComponent
 * run hooks only once the object is in the world.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Diagnostic.h"
#include "platform/core/Guard.h"
#include "platform/core/Scene.h"

namespace ms {

GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {
    // Wired by hand because AddComponent relies on transform_, which does not exist yet.
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    t->transform_ = t.get();
    t->awoken_ = true;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Outside the world only the flag is stored; EnterWorld applies it later.
    if (inWorld_) RefreshActive();
}

void GameObject::RefreshActive() {
    const Transform* parent = transform_->parent();
    const bool now = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    // An unchanged flag ends the walk, since the children depend on it and not on activeSelf_
    // here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (now) {
        // Index loop: a hook may add components (they wake themselves) or deactivate us again.
        for (std::size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
            scene_->Wake(*components_[i]);
        }
    } else {
        // Stops as soon as a hook activates the object again; that nested refresh has already
        // handled the rest.
        for (std::size_t i = 0; i < components_.size() && !activeInHierarchy_; ++i) {
            Component& c = *components_[i];
            c.StopAllSequences();  // deactivation ends sequences; delayed calls stay
            if (c.live_) {
                scene_->SetLive(c, false);
                GuardedCall(&c, "OnDisable", [&c] { c.OnDisable(); });
            }
        }
    }
    // Children read the flag set above, so they must come after it.
    for (std::size_t i = 0; i < transform_->children_.size(); ++i) {
        transform_->children_[i]->gameObject().RefreshActive();
    }
}

void GameObject::EnterWorld() {
    // Children learn their state from the parent's refresh; mark the whole subtree first so that a
    // hook that looks at a child sees it as part of the world.
    std::vector<GameObject*> stack(1, this);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->inWorld_ = true;
        // Starting from false makes RefreshActive see a change and wake whatever is active.
        o->activeInHierarchy_ = false;
        for (Transform* child : o->transform_->children_) stack.push_back(&child->gameObject());
    }
    RefreshActive();
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    std::unique_ptr<Component> c = type.Create();
    MS_FAIL_COND_V(!c, nullptr, "AddComponent", type.Name() + " cannot be created on '" + name_ + "'");
    c->gameObject_ = this;
    c->transform_ = transform_;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // Waking comes last, so hooks find the component already linked and listed.
    if (inWorld_ && activeInHierarchy_) scene_->Wake(*raw);
    return raw;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (const auto& c : components_) {
        if (c->Type().IsA(type)) return c.get();
    }
    return nullptr;
}

Component* GameObject::GetComponentInChildren(const TypeInfo& type, bool includeInactive) const {
    // An inactive object rules out its whole branch. Prototypes are exempt because they never
    // enter the world and their flag stays false.
    if (!includeInactive && !activeInHierarchy_ && !IsPrototype()) return nullptr;
    if (Component* c = GetComponent(type)) return c;
    for (const Transform* child : transform_->children_) {
        if (Component* c = child->gameObject().GetComponentInChildren(type, includeInactive)) return c;
    }
    return nullptr;
}

void GameObject::GetComponentsInChildren(const TypeInfo& type, bool includeInactive,
                                         std::vector<Component*>& out) const {
    if (!includeInactive && !activeInHierarchy_ && !IsPrototype()) return;
    for (const auto& c : components_) {
        if (c->Type().IsA(type)) out.push_back(c.get());
    }
    for (const Transform* child : transform_->children_) {
        child->gameObject().GetComponentsInChildren(type, includeInactive, out);
    }
}

// Looks at the object itself first, and ignores active flags on the way up.
Component* GameObject::GetComponentInParent(const TypeInfo& type) const {
    for (const Transform* t = transform_; t; t = t->parent()) {
        if (Component* c = t->gameObject().GetComponent(type)) return c;
    }
    return nullptr;
}

std::string GameObject::Path() const {
    std::string path;
    // Built from the leaf upwards: "/Leaf", then "/Child/Leaf", then "/Root/Child/Leaf".
    for (const Transform* t = transform_; t; t = t->parent()) path.insert(0, "/" + t->gameObject().name());
    return path;
}

}  // namespace ms
