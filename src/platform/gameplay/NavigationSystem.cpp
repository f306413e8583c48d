/*
 * Keeps one navmesh and one crowd for the active scene and lets agents use them. Loading a scene
 * collects its geometry, builds the navmesh or takes it from the cache, and sets up a crowd on it;
 * unloading drops both. Each Animate pushes agent state into the crowd, steps it and pulls the
 * results back. Agents are held as plain pointers from Join to Leave, and are unplaced before the
 * crowd they stand in goes away.
 */
#include "platform/gameplay/NavigationSystem.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/gameplay/NavMeshAgent.h"
#include "platform/gameplay/NavSceneGeometry.h"
#include "platform/navigation/NavCrowd.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshCache.h"

namespace ms {
namespace {
NavigationSystem* gCurrent = nullptr;
constexpr int kMaxAgents = 256;
}  // namespace

// The newest system becomes the current one and remembers its predecessor, which the destructor
// puts back.
NavigationSystem::NavigationSystem() : previous_(gCurrent) { gCurrent = this; }

NavigationSystem::~NavigationSystem() {
    // Agents may outlive the system (a test's scene often does): they must let go of the crowd.
    for (NavMeshAgent* a : agents_) {
        a->Unplace();
        // Join ignores an agent that still has a system, so clearing this lets it join another one
        // later.
        a->system_ = nullptr;
    }
    agents_.clear();
    Drop();
    if (Engine::HasCurrent()) Engine::Current().RemoveSystem(this);
    if (gCurrent == this) gCurrent = previous_;
}

NavigationSystem* NavigationSystem::Current() { return gCurrent; }

void NavigationSystem::SceneLoaded(Scene& scene) {
    for (NavMeshAgent* a : agents_) a->Unplace();
    Drop();
    scene_ = &scene;
    Build(scene);
}

void NavigationSystem::SceneUnloading(Scene& old) {
    // An unload of some other scene must not drop the mesh built for this one.
    if (&old != scene_) return;
    for (NavMeshAgent* a : agents_) a->Unplace();
    Drop();
    scene_ = nullptr;
}

void NavigationSystem::Rebuild() {
    const Scene* scene = Engine::HasCurrent() ? Engine::Current().ActiveScene() : nullptr;
    for (NavMeshAgent* a : agents_) a->Unplace();
    Drop();
    scene_ = scene;
    if (scene) Build(*scene);
    // Agents stay joined through a rebuild, so they are placed again here, after the new crowd
    // exists.
    for (NavMeshAgent* a : agents_) a->Place();
}

void NavigationSystem::Drop() {
    crowd_.reset();  // the crowd points into the mesh
    mesh_.reset();
    fromCache_ = false;
}

void NavigationSystem::Build(const Scene& scene) {
    const NavGeometry geometry = NavSceneGeometry::Collect(scene);
    if (geometry.TriangleCount() == 0) return;  // menus and other scenes without level geometry
    NavBuildResult result;
    if (cacheDirectory_.empty()) {
        result = NavMeshBuilder::Build(geometry, settings_);
    } else {
        NavMeshCache cache(cacheDirectory_);
        result = cache.LoadOrBuild(geometry, settings_);
    }
    // A failed build counts too, as the result is checked only afterwards.
    if (!result.fromCache) ++buildCount_;
    if (!result.Ok()) {
        Log::Write("navigation: no navmesh for scene '" + scene.name() + "': " + result.error);
        return;
    }
    std::string error;
    mesh_ = NavMesh::FromData(result.data, error);
    if (!mesh_) {
        Log::Write("navigation: navmesh for scene '" + scene.name() + "' is unusable: " + error);
        return;
    }
    fromCache_ = result.fromCache;
    // The largest radius the crowd accepts: an agentRadius of 0.5 gives 2, and 1 gives 4.
    crowd_ = std::make_unique<NavCrowd>(*mesh_, kMaxAgents, std::max(2.0f, settings_.agentRadius * 4));
}

void NavigationSystem::Animate(float deltaTime) {
    if (!crowd_) return;
    for (NavMeshAgent* a : agents_) a->Push();
    // With no time passed the crowd stands still, but agents still exchange state with it.
    if (deltaTime > 0) crowd_->Update(deltaTime);
    for (NavMeshAgent* a : agents_) a->Pull();
}

void NavigationSystem::Join(NavMeshAgent& agent) {
    // This also keeps an agent from being listed twice.
    if (agent.system_) return;
    agent.system_ = this;
    agents_.push_back(&agent);
    agent.Place();
}

void NavigationSystem::Leave(NavMeshAgent& agent) {
    if (agent.system_ != this) return;
    agent.Unplace();
    agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
    agent.system_ = nullptr;
}

}  // namespace ms
