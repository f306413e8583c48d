#pragma once

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsTypes.h"

namespace ms {

class PhysicsScene;

// Runs the physics of the active scene as an engine system. The program makes one and adds it with
// Engine::AddSystem before loading scenes: every scene loaded from then on gets its own world (made
// before its objects wake, so colliders join it as they enable; dropped when it unloads).
//
// Each fixed step: poses that code gave to objects are pushed into the world, the world steps,
// dynamic bodies' poses are written back to their Transforms, and contact callbacks go out.
class PhysicsSystem final : public EngineSystem {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The current engine's; null when it has none.
    static PhysicsSystem* Current();

    SystemSlot Slot() const override { return SystemSlot::Physics; }
    void PhysicsStep(float step) override;
    void SceneLoaded(Scene& scene) override;
    void SceneUnloading(Scene& old) override;

    // The physics of a scene; null when it was loaded before this system was added.
    PhysicsScene* SceneFor(const Scene* scene) const;
    // The physics of the engine's active scene, if any.
    static PhysicsScene* Active();

    // Gravity of every world, now and later.
    void SetGravity(const Vec3& gravity);
    Vec3 Gravity() const { return gravity_; }

private:
    void Drop(std::size_t index);

    std::vector<std::unique_ptr<PhysicsScene>> scenes_;
    // Scenes unloaded by a callback during a step; deleted once the step is over.
    std::vector<std::unique_ptr<PhysicsScene>> dropped_;
    bool stepping_ = false;
    Vec3 gravity_{0.0f, -9.81f, 0.0f};
};

}  // namespace ms
