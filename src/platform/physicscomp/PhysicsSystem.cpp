/*
 * Keeps one PhysicsScene for each scene loaded through it and steps the one that belongs to the
 * engine's active scene. The engine's load and unload calls add and remove entries, and lookups
 * compare scene addresses. While a step runs, removed entries move to dropped_ instead of being
 * deleted, so the running step keeps a live object.
 */
#include "platform/physicscomp/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Diagnostic.h"
#include "platform/physicscomp/PhysicsScene.h"

namespace ms {

// Defined here because the vectors' unique_ptrs need the complete PhysicsScene type, which the
// header only declares.
PhysicsSystem::PhysicsSystem() = default;

PhysicsSystem::~PhysicsSystem() {
    // Scenes may outlive the system (a test's engine is often made first): their components must
    // let go of the worlds before the worlds go.
    for (auto& s : scenes_) s->Drop();
    scenes_.clear();
    dropped_.clear();
}

PhysicsSystem* PhysicsSystem::Current() {
    return Engine::HasCurrent() ? Engine::Current().Services().Find<PhysicsSystem>() : nullptr;
}

PhysicsScene* PhysicsSystem::SceneFor(const Scene* scene) const {
    if (!scene) return nullptr;
    for (const auto& s : scenes_) {
        if (&s->scene() == scene) return s.get();
    }
    return nullptr;
}

PhysicsScene* PhysicsSystem::Active() {
    if (!Engine::HasCurrent()) return nullptr;
    const PhysicsSystem* system = Engine::Current().Services().Find<PhysicsSystem>();
    return system ? system->SceneFor(Engine::Current().ActiveScene()) : nullptr;
}

void PhysicsSystem::SetGravity(const Vec3& gravity) {
    MS_FAIL_COND(!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z), "Physics",
                 "gravity must be finite; keeping the old value");
    gravity_ = gravity;
    for (auto& s : scenes_) s->World().SetGravity(gravity);
}

void PhysicsSystem::SceneLoaded(Scene& scene) {
    // A scene that already has a world keeps it, so a repeated call adds no second one.
    if (SceneFor(&scene)) return;
    scenes_.push_back(std::make_unique<PhysicsScene>(scene));
    scenes_.back()->World().SetGravity(gravity_);
}

void PhysicsSystem::SceneUnloading(Scene& old) {
    for (std::size_t i = 0; i < scenes_.size(); ++i) {
        if (&scenes_[i]->scene() == &old) {
            Drop(i);
            return;
        }
    }
}

void PhysicsSystem::Drop(std::size_t index) {
    std::unique_ptr<PhysicsScene> s = std::move(scenes_[index]);
    scenes_.erase(scenes_.begin() + static_cast<std::ptrdiff_t>(index));
    // It has already left scenes_, so SceneFor no longer finds it while it lets go.
    s->Drop();
    // A callback may unload the scene while its step is still on the stack.
    if (stepping_) dropped_.push_back(std::move(s));
}

void PhysicsSystem::PhysicsStep(float step) {
    PhysicsScene* s = Active();
    if (!s) return;
    stepping_ = true;
    s->Step(step);
    stepping_ = false;
    // Step is off the stack now, so the scenes parked by Drop can be deleted.
    dropped_.clear();
}

}  // namespace ms
