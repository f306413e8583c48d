#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"

namespace ms {

// The loaded scene: owns its objects (in creation order, which is "scene order") and the lists of
// components that receive each per-frame hook.
class Scene {
public:
    explicit Scene(std::string name, int buildIndex = -1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    // Never the same for two scenes of one run, unlike their addresses.
    std::uint64_t serial() const { return serial_; }

    // A new empty object. Outside a build it is in the running world at once.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // While building (scene load), new objects wait; EndBuild wakes them all in scene order.
    void BeginBuild() { building_ = true; }
    void EndBuild();

    // A copy of `source` (a template or a scene object) with its whole subtree, components and field
    // values; references inside the copy point into the copy. It is placed at the given world pose,
    // under `parent` if given, and wakes before this returns.
    GameObject* Instantiate(const GameObject& source, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    // Same, keeping the source's local pose under `parent`.
    GameObject* Instantiate(const GameObject& source, Transform* parent = nullptr);

    // Removal takes effect at the end of the frame, or at the end of the frame in which `delay` seconds
    // of game time have passed.
    void Destroy(GameObject* object, float delay = 0.0f);
    void Destroy(Component* component, float delay = 0.0f);

    const std::vector<GameObject*>& Roots() const { return roots_; }
    // Every object not yet removed, in scene order.
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }
    // "/A/B/C" from the scene root; null when any name is missing.
    GameObject* FindByPath(std::string_view path) const;
    Component* FindFirstOfType(const TypeInfo& type, bool includeInactive = true) const;
    void FindAllOfType(const TypeInfo& type, bool includeInactive, std::vector<Component*>& out) const;
    template <class T> T* FindFirstOfType(bool includeInactive = true) const {
        return static_cast<T*>(FindFirstOfType(T::StaticType(), includeInactive));
    }

    // Frame phases, called by the engine in its frame order.
    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void FlushRemovals();

    std::size_t LiveCount(int hook) const;

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class Engine;

    enum HookList { kUpdateList, kFixedList, kLateList, kListCount };
    struct List {
        std::vector<Component*> items;
        std::size_t holes = 0;
    };

    GameObject* NewObject(std::string name, Transform* parent);
    // Runs the creation hook once, then the enable hook, and puts the component in its hook lists.
    void Wake(Component& c);
    void SetLive(Component& c, bool live);
    void MarkDoomed(GameObject& object);
    void RunList(HookList which, void (Component::*hook)(), std::string_view callName);
    void CompactLists();
    void RemoveNow(GameObject& object);
    void RemoveNow(Component& component);
    void ShutdownComponent(Component& component);
    void ShutdownTree(GameObject& object);
    GameObject* CloneTree(const GameObject& source, Transform* parent,
                          std::vector<std::pair<ObjectId, ObjectId>>& idMap);

    std::string name_;
    int buildIndex_;
    std::uint64_t serial_;
    bool building_ = false;
    bool shuttingDown_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<GameObject*> built_;  // made during a build, waiting for EndBuild
    List lists_[kListCount];
    std::vector<Component*> startQueue_;
    std::vector<ObjectId> removals_;
};

}  // namespace ms
