/*
 * Owns the navmesh and crowd of one scene at a time and drives the agents registered with it. A
 * mesh comes either from background work, adopted in SceneLoaded, or from Build on the spot; both
 * go through Make and Adopt. Wherever mesh and crowd are replaced, agents are unplaced before
 * Drop, because Unplace still talks to the old crowd. Navigate then runs Push, the crowd step and
 * Pull each frame.
 */
#include "platform/navigationcomp/NavigationSystem.h"

#include <algorithm>

#include "platform/core/Diagnostic.h"
#include "platform/navigation/NavCrowd.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigationcomp/NavMeshAgent.h"
#include "platform/navigationcomp/NavSceneGeometry.h"

namespace ms {
namespace {
constexpr int kMaxAgents = 256;
}  // namespace

NavigationSystem::NavigationSystem() = default;

NavigationSystem::~NavigationSystem() {
    // Agents may outlive the system (a test's scene often does): they must let go of the crowd.
    for (NavMeshAgent* a : agents_) {
        // Leave is not used here, as it erases from agents_ while this loop walks it.
        a->Unplace();
        a->system_ = nullptr;
    }
    agents_.clear();
    Drop();
}

NavigationSystem* NavigationSystem::Current() {
    return Engine::HasCurrent() ? Engine::Current().Services().Find<NavigationSystem>() : nullptr;
}

// Shared by prepared_ and the background closure, so the system can drop its reference while the
// work is still writing.
struct NavigationSystem::Made {
    NavBuildResult result;
    std::unique_ptr<NavMesh> mesh;
    std::string meshError;
    bool done = false;  // written on the loading thread, read after the scene manager joined it
};

void NavigationSystem::SceneLoaded(Scene& scene) {
    for (NavMeshAgent* a : agents_) a->Unplace();
    Drop();
    scene_ = &scene;
    // The scene manager switches only after the background work ended.
    const std::shared_ptr<Made> prepared = std::move(prepared_);
    // A result counts only for the same scene and when the work ran to its end; otherwise the mesh
    // is built here.
    const bool ours = prepared && preparedFor_ == scene.serial() && prepared->done;
    preparedFor_ = 0;
    if (ours) {
        Adopt(*prepared, scene);
        madeInBackground_ = mesh_ != nullptr;
    } else {
        Build(scene);
    }
}

BackgroundWork NavigationSystem::PrepareInBackground(const Scene& scene) {
    NavGeometry geometry = NavSceneGeometry::Collect(scene);
    prepared_.reset();
    preparedFor_ = 0;
    if (geometry.TriangleCount() == 0) return {};
    auto made = std::make_shared<Made>();
    prepared_ = made;
    preparedFor_ = scene.serial();
    // Captures copies, not the scene or this, so the loading thread shares only made with the
    // system.
    return [made, geometry = std::move(geometry), settings = settings_,
            directory = cacheDirectory_](const ProgressReport& progress) {
        Make(*made, geometry, settings, directory, progress);
    };
}

void NavigationSystem::Make(Made& made, const NavGeometry& geometry, const NavBuildSettings& settings,
                            const std::filesystem::path& cacheDirectory, const ProgressReport& progress) {
    if (cacheDirectory.empty()) {
        made.result = NavMeshBuilder::Build(geometry, settings, progress);
    } else {
        NavMeshCache cache(cacheDirectory);
        made.result = cache.LoadOrBuild(geometry, settings, progress);
    }
    if (made.result.Ok()) made.mesh = NavMesh::FromData(made.result.data, made.meshError);
    // Set after a failed build too, so that Adopt reports the error instead of SceneLoaded
    // building again.
    made.done = true;
}

void NavigationSystem::SceneUnloading(Scene& old) {
    // An unload reported after a newer scene came in must not drop that scene's mesh.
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
    for (NavMeshAgent* a : agents_) a->Place();
}

void NavigationSystem::Drop() {
    crowd_.reset();  // the crowd points into the mesh
    mesh_.reset();
    fromCache_ = false;
    madeInBackground_ = false;
}

void NavigationSystem::Build(const Scene& scene) {
    const NavGeometry geometry = NavSceneGeometry::Collect(scene);
    if (geometry.TriangleCount() == 0) return;  // menus and other scenes without level geometry
    Made made;
    Make(made, geometry, settings_, cacheDirectory_);
    Adopt(made, scene);
}

void NavigationSystem::Adopt(Made& made, const Scene& scene) {
    const NavBuildResult& result = made.result;
    // A failed build is counted too; either failure below returns with crowd_ null, so Navigate
    // does nothing.
    if (!result.fromCache) ++buildCount_;
    MS_FAIL_COND(!result.Ok(), "navigation", "no navmesh for scene '" + scene.name() + "': " + result.error);
    mesh_ = std::move(made.mesh);
    MS_FAIL_COND(!mesh_, "navigation", "navmesh for scene '" + scene.name() + "' is unusable: " + made.meshError);
    fromCache_ = result.fromCache;
    crowd_ = std::make_unique<NavCrowd>(*mesh_, kMaxAgents, std::max(2.0f, settings_.agentRadius * 4));
}

void NavigationSystem::Navigate(float deltaTime) {
    if (!crowd_) return;
    for (NavMeshAgent* a : agents_) a->Push();
    // With no time to pass, Push and Pull still run, so a move by code reaches the crowd while
    // paused.
    if (deltaTime > 0) crowd_->Update(deltaTime);
    for (NavMeshAgent* a : agents_) a->Pull();
}

void NavigationSystem::Join(NavMeshAgent& agent) {
    if (agent.system_) return;
    // Set before Place, which finds the crowd through it; the check above keeps agents_ free of
    // duplicates.
    agent.system_ = this;
    agents_.push_back(&agent);
    agent.Place();
}

void NavigationSystem::Leave(NavMeshAgent& agent) {
    if (agent.system_ != this) return;
    agent.Unplace();
    agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
    // Cleared last, since Unplace needs it to reach the crowd.
    agent.system_ = nullptr;
}

}  // namespace ms
