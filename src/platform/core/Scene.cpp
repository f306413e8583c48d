/*
 * Runs the life of a scene's objects from creation to removal and drives the per-frame hooks of
 * their components. New objects go into objects_, which owns them, and are linked under a parent
 * or in roots_. Wake runs a component's creation hooks and, through SetLive, lists it for the
 * frame passes. Destroy without a delay marks the target and queues its id; FlushRemovals later
 * runs the removal hooks, compacts the lists and frees the memory. During a frame pass nothing
 * here is freed or shifted, so hooks may disable, create or destroy.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <atomic>

#include "platform/core/Diagnostic.h"
#include "platform/core/Guard.h"
#include "platform/core/ReferenceMap.h"
#include "platform/core/Scheduler.h"

namespace ms {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {
    static std::atomic<std::uint64_t> counter{0};
    serial_ = counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

Scene::~Scene() {
    shuttingDown_ = true;
    // Unloading runs the disable and removal hooks of everything still here, roots in order.
    for (std::size_t i = 0; i < roots_.size(); ++i) ShutdownTree(*roots_[i]);
    startQueue_.clear();
    roots_.clear();
    // Children before parents is not needed: no hook runs from here on.
    objects_.clear();
}

GameObject* Scene::NewObject(std::string name, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), this));
    GameObject* o = owned.get();
    objects_.push_back(std::move(owned));
    if (parent) {
        o->transform_->parent_ = parent;
        parent->children_.push_back(o->transform_);
    } else {
        roots_.push_back(o);
    }
    return o;
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    if (parent && parent->gameObject().scene() != this) {
        Diagnose("CreateObject", "parent of '" + name + "' is not in scene '" + name_ + "'");
        parent = nullptr;
    }
    GameObject* o = NewObject(std::move(name), parent);
    if (building_) {
        built_.push_back(o);
    } else if (!parent || parent->gameObject().inWorld_) {
        o->EnterWorld();
    }
    return o;
}

void Scene::EndBuild() {
    // Cleared before any waking, so objects that creation hooks make enter the world directly
    // instead of joining built_.
    building_ = false;
    std::vector<GameObject*> built = std::move(built_);
    built_.clear();
    // Roots of the build wake in scene order; their children wake with them.
    for (GameObject* o : built) {
        const Transform* p = o->transform_->parent_;
        // With P and its child C built in that order, P has no parent and enters, taking C along.
        // At C the parent is now in the world, so topOfBuild is true and the inWorld_ test is what
        // stops a second entry.
        const bool topOfBuild = !p || p->gameObject().inWorld_;
        if (topOfBuild && !o->inWorld_) o->EnterWorld();
    }
}

void Scene::Wake(Component& c) {
    GameObject& o = *c.gameObject_;
    // The flag is set before the call, so a hook that leads back here cannot run Awake twice.
    // Awake runs even for a disabled component.
    if (!c.awoken_) {
        c.awoken_ = true;
        GuardedCall(&c, "Awake", [&c] { c.Awake(); });
    }
    // Tested after Awake because that hook may have disabled the component, deactivated its object
    // or asked for removal. live_ also stops a second OnEnable.
    if (!c.enabled_ || c.live_ || !o.activeInHierarchy_ || c.pendingRemoval_) return;
    SetLive(c, true);
    GuardedCall(&c, "OnEnable", [&c] { c.OnEnable(); });
}

void Scene::SetLive(Component& c, bool live) {
    if (c.live_ == live) return;
    c.live_ = live;
    const std::uint32_t hooks = c.Type().Hooks();
    static constexpr std::uint32_t kBits[kListCount] = {kHookUpdate, kHookFixedUpdate, kHookLateUpdate};
    for (int k = 0; k < kListCount; ++k) {
        if (!(hooks & kBits[k])) continue;
        List& list = lists_[k];
        if (live) {
            c.listSlot_[k] = static_cast<std::int32_t>(list.items.size());
            list.items.push_back(&c);
        } else if (c.listSlot_[k] >= 0) {
            // The slot is emptied rather than erased so that a running pass keeps its indexes.
            // Turning off B in {A, B, C} leaves {A, null, C} with one hole, and LiveCount gives 3
            // - 1 = 2; CompactLists later moves C to slot 1.
            list.items[static_cast<std::size_t>(c.listSlot_[k])] = nullptr;
            c.listSlot_[k] = -1;
            ++list.holes;
        }
    }
    // A component switched off and on before its start is queued twice; RunStarts passes over the
    // second entry because started_ is set by then.
    if (live && !c.started_) startQueue_.push_back(&c);
}

void Scene::RunStarts() {
    // Index loop: a start hook may make more components that start in this same pass.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c->live_ || c->started_) continue;  // disabled before its first frame: waits for re-enable
        c->started_ = true;
        GuardedCall(c, "Start", [c] { c->Start(); });
    }
    startQueue_.clear();
}

void Scene::RunList(HookList which, void (Component::*hook)(), std::string_view callName) {
    std::vector<Component*>& items = lists_[which].items;
    // Components that go live during the pass wait for the next frame.
    const std::size_t n = items.size();
    // The vector is indexed afresh at each step because a hook that makes a component live may
    // reallocate it. A null entry is a component that went off since the last compaction, possibly
    // earlier in this pass.
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = items[i];
        if (c) GuardedCall(c, callName, [c, hook] { (c->*hook)(); });
    }
}

void Scene::RunFixedUpdate() { RunList(kFixedList, &Component::FixedUpdate, "FixedUpdate"); }
void Scene::RunUpdate() { RunList(kUpdateList, &Component::Update, "Update"); }
void Scene::RunLateUpdate() { RunList(kLateList, &Component::LateUpdate, "LateUpdate"); }

std::size_t Scene::LiveCount(int hook) const {
    const List& l = lists_[hook];
    return l.items.size() - l.holes;
}

// Closes the gaps in place and keeps the order. out never gets ahead of the element being read, so
// no unread entry is overwritten. Must not run during a RunList pass, whose indexes it would
// shift.
void Scene::CompactLists() {
    for (int k = 0; k < kListCount; ++k) {
        List& list = lists_[k];
        if (list.holes == 0) continue;
        std::size_t out = 0;
        for (Component* c : list.items) {
            if (!c) continue;
            c->listSlot_[k] = static_cast<std::int32_t>(out);
            list.items[out++] = c;
        }
        list.items.resize(out);
        list.holes = 0;
    }
}

void Scene::Destroy(GameObject* object, float delay) {
    if (!object) return;
    MS_FAIL_COND(object->scene_ != this, "Destroy",
                 "'" + object->name() + "' is not an object of scene '" + name_ + "'");
    // A positive delay goes to the scheduler and marks nothing yet; zero or less queues the object
    // for the next flush.
    if (delay > 0.0f) {
        Scheduler::Current().ScheduleRemoval(*object, delay);
        return;
    }
    if (object->pendingRemoval_) return;
    object->pendingRemoval_ = true;
    removals_.push_back(object->Id());
}

void Scene::Destroy(Component* component, float delay) {
    if (!component) return;
    MS_FAIL_COND(component == component->gameObject_->transform_, "Destroy",
                 "the Transform of '" + component->name() + "' cannot be removed; remove the object");
    MS_FAIL_COND(component->gameObject_->scene_ != this, "Destroy",
                 component->DebugName() + " is not in scene '" + name_ + "'");
    if (delay > 0.0f) {
        Scheduler::Current().ScheduleRemoval(*component, delay);
        return;
    }
    if (component->pendingRemoval_) return;
    component->pendingRemoval_ = true;
    removals_.push_back(component->Id());
}

// Order matters: sequences stop first, then the component leaves the hook lists, then OnDisable
// and OnDestroy run. OnDestroy is kept for components whose Awake ran and whose object is still in
// the world, which is why MarkDoomed clears inWorld_ only afterwards.
void Scene::ShutdownComponent(Component& c) {
    c.StopAllSequences();
    if (c.live_) {
        SetLive(c, false);
        GuardedCall(&c, "OnDisable", [&c] { c.OnDisable(); });
    }
    if (c.awoken_ && c.gameObject_->inWorld_) GuardedCall(&c, "OnDestroy", [&c] { c.OnDestroy(); });
    c.awoken_ = false;  // no hook runs twice
    c.pendingRemoval_ = true;
}

// A parent's components shut down before its children's. Sizes are read again at each step because
// hooks may add components or children, which are then shut down as well.
void Scene::ShutdownTree(GameObject& object) {
    object.pendingRemoval_ = true;
    for (std::size_t i = 0; i < object.components_.size(); ++i) ShutdownComponent(*object.components_[i]);
    for (std::size_t i = 0; i < object.transform_->children_.size(); ++i) {
        ShutdownTree(object.transform_->children_[i]->gameObject());
    }
}

void Scene::MarkDoomed(GameObject& object) {
    object.pendingRemoval_ = true;
    object.doomed_ = true;
    object.inWorld_ = false;
    for (auto& c : object.components_) c->pendingRemoval_ = true;
    for (Transform* child : object.transform_->children_) MarkDoomed(child->gameObject());
}

void Scene::RemoveNow(GameObject& object) {
    ShutdownTree(object);
    Transform& t = *object.transform_;
    if (t.parent_) {
        auto& sib = t.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &t), sib.end());
        t.parent_ = nullptr;
        t.Touch();
    } else {
        roots_.erase(std::remove(roots_.begin(), roots_.end(), &object), roots_.end());
    }
    MarkDoomed(object);
}

void Scene::RemoveNow(Component& component) { ShutdownComponent(component); }

void Scene::FlushRemovals() {
    if (removals_.empty()) {
        // Disabling leaves holes without any removal, so the lists are compacted here too.
        CompactLists();
        return;
    }
    // Index loop: removal hooks may ask for more removals, which go in this same flush.
    for (std::size_t i = 0; i < removals_.size(); ++i) {
        Object* o = Object::Find(removals_[i]);
        if (!o) continue;
        if (auto* go = dynamic_cast<GameObject*>(o)) {
            // If a parent and its child are both queued, parent first, removing the parent dooms
            // the child, whose own entry is then skipped.
            if (!go->doomed_) RemoveNow(*go);
        } else if (auto* c = dynamic_cast<Component*>(o)) {
            RemoveNow(*c);
        }
    }
    removals_.clear();
    // Must come before the erasing below, because the test reads through raw pointers to
    // components about to be freed.
    std::erase_if(startQueue_, [](Component* c) { return c->pendingRemoval_; });
    CompactLists();
    // Components removed on their own leave their object's list; removed objects leave the scene.
    for (auto& o : objects_) {
        if (o->doomed_) continue;
        std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->pendingRemoval_; });
    }
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->doomed_; });
}

// Builds the copy without waking it. Field values are copied as they are, so references still lead
// into the source until Instantiate applies idMap, which collects an id pair for each object,
// Transform and component copied.
GameObject* Scene::CloneTree(const GameObject& source, Transform* parent,
                             std::vector<std::pair<ObjectId, ObjectId>>& idMap) {
    GameObject* copy = NewObject(source.name_, parent);
    copy->tag_ = source.tag_;
    copy->layer_ = source.layer_;
    copy->activeSelf_ = source.activeSelf_;
    copy->origin_ = source.Id();
    const Transform& st = *source.transform_;
    Transform& ct = *copy->transform_;
    ct.localPosition_ = st.localPosition_;
    ct.localRotation_ = st.localRotation_;
    ct.localScale_ = st.localScale_;
    ct.Touch();
    idMap.emplace_back(source.Id(), copy->Id());
    idMap.emplace_back(st.Id(), ct.Id());
    for (std::size_t i = 1; i < source.components_.size(); ++i) {
        const Component& sc = *source.components_[i];
        if (sc.pendingRemoval_) continue;
        std::unique_ptr<Component> cc = sc.Type().Create();
        if (!cc) continue;
        cc->gameObject_ = copy;
        cc->transform_ = copy->transform_;
        cc->enabled_ = sc.enabled_;
        for (const FieldInfo* f : sc.Type().AllFields()) {
            if (f->runState) continue;
            f->type->copy(f->In(static_cast<Component*>(cc.get())),
                          f->In(const_cast<Component*>(&sc)));
        }
        idMap.emplace_back(sc.Id(), cc->Id());
        copy->components_.push_back(std::move(cc));
    }
    for (const Transform* child : st.children_) {
        if (child->gameObject().pendingRemoval_) continue;
        CloneTree(child->gameObject(), &ct, idMap);
    }
    return copy;
}

GameObject* Scene::Instantiate(const GameObject& source, Transform* parent) {
    if (parent && parent->gameObject().scene() != this) parent = nullptr;
    std::vector<std::pair<ObjectId, ObjectId>> pairs;
    // NewObject appends, so everything from this index on belongs to the copy: with 10 objects
    // before and a tree of 3, the loop below covers 10 to 12. It re-points references before the
    // copy wakes, so creation hooks already see them.
    const std::size_t firstNew = objects_.size();
    GameObject* copy = CloneTree(source, parent, pairs);
    const ReferenceMap map(pairs);
    for (std::size_t i = firstNew; i < objects_.size(); ++i) {
        for (auto& c : objects_[i]->components_) map.Apply(*c);
    }
    if (building_) {
        built_.push_back(copy);
    } else if (!parent || parent->gameObject().inWorld_) {
        copy->EnterWorld();
    }
    return copy;
}

GameObject* Scene::Instantiate(const GameObject& source, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
    if (parent && parent->gameObject().scene() != this) parent = nullptr;
    // Place the copy before it wakes, so its creation hooks see the final pose.
    const bool wasBuilding = building_;
    // Makes the inner call put the copy in built_ instead of waking it. Outside a build that entry
    // is taken out again below and the copy enters the world here; during one it stays for
    // EndBuild.
    building_ = true;
    GameObject* copy = Instantiate(source, parent);
    building_ = wasBuilding;
    copy->transform_->SetPositionAndRotation(position, rotation);
    if (!wasBuilding) {
        built_.erase(std::remove(built_.begin(), built_.end(), copy), built_.end());
        if (!parent || parent->gameObject().inWorld_) copy->EnterWorld();
    }
    return copy;
}

// For "/A/B", A is sought among the roots and B among A's children. Of siblings with the same name
// the first wins. "/" alone gives null, and a trailing slash is ignored, so "/A/" finds A.
GameObject* Scene::FindByPath(std::string_view path) const {
    if (path.empty() || path.front() != '/') return nullptr;
    path.remove_prefix(1);
    const GameObject* current = nullptr;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        if (!current) {
            for (const GameObject* r : roots_) {
                if (r->name_ == part) { next = r; break; }
            }
        } else {
            for (const Transform* c : current->transform_->children_) {
                if (c->gameObject().name_ == part) { next = &c->gameObject(); break; }
            }
        }
        if (!next) return nullptr;
        current = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(current);
}

Component* Scene::FindFirstOfType(const TypeInfo& type, bool includeInactive) const {
    for (const auto& o : objects_) {
        if (o->pendingRemoval_) continue;
        if (!includeInactive && !o->activeInHierarchy_) continue;
        if (Component* c = o->GetComponent(type)) return c;
    }
    return nullptr;
}

// Appends to out without clearing it. includeInactive concerns the object's active state; the
// component's own enabled_ is not tested.
void Scene::FindAllOfType(const TypeInfo& type, bool includeInactive, std::vector<Component*>& out) const {
    for (const auto& o : objects_) {
        if (o->pendingRemoval_) continue;
        if (!includeInactive && !o->activeInHierarchy_) continue;
        for (const auto& c : o->components_) {
            if (!c->pendingRemoval_ && c->Type().IsA(type)) out.push_back(c.get());
        }
    }
}

}  // namespace ms
