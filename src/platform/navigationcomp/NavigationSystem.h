#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/navigation/NavBuildSettings.h"
#include "platform/navigation/NavGeometry.h"

namespace ms {

class NavCrowd;
class NavMesh;
class NavMeshAgent;

// The walkable mesh of the active scene and the crowd that moves its agents. The program makes one
// and adds it with Engine::AddSystem before loading scenes.
//
// When a scene comes in, the mesh is made from the scene's static geometry (NavSceneGeometry) before
// its objects wake, so agents find it in their enable hook. With a cache directory set, a mesh built
// once for the same geometry and settings is read back instead of built again. For a scene loaded in
// the background the geometry is gathered once the scene is built and the mesh is built (or read)
// on the loading thread before the switch; a scene set directly (a blocking load, a test) has it
// made during the switch. The builder itself spreads the tiles over worker threads.
//
// Agents move in the navigation phase: after the per-frame hooks (where game code sets destinations)
// and animation, before the late hooks (where cameras follow), each frame the agents' field edits go to the
// crowd, the crowd steps by the scaled frame time, and the agents' objects take its positions and
// facings. At time scale 0 nothing moves.
class NavigationSystem final : public EngineSystem {
public:
    NavigationSystem();
    ~NavigationSystem() override;
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    // The current engine's; null when it has none.
    static NavigationSystem* Current();

    SystemSlot Slot() const override { return SystemSlot::Navigation; }

    // Where built meshes are kept between runs (normally under the user data folder); empty: no
    // cache, every load builds.
    void SetCacheDirectory(std::filesystem::path directory) { cacheDirectory_ = std::move(directory); }
    const std::filesystem::path& CacheDirectory() const { return cacheDirectory_; }
    void SetBuildSettings(const NavBuildSettings& settings) { settings_ = settings; }
    const NavBuildSettings& BuildSettings() const { return settings_; }

    void SceneLoaded(Scene& scene) override;
    BackgroundWork PrepareInBackground(const Scene& scene) override;
    void SceneUnloading(Scene& old) override;
    void Navigate(float deltaTime) override;

    // Makes the mesh again from the active scene's current static geometry; live agents are put back
    // on it at their objects' positions.
    void Rebuild();

    // Null when the active scene has no walkable geometry (or its build failed, which is logged).
    const NavMesh* Mesh() const { return mesh_.get(); }
    NavCrowd* Crowd() const { return crowd_.get(); }
    // How many times a mesh had to be built rather than read from the cache, over this system's life.
    int BuildCount() const { return buildCount_; }
    // Whether the current mesh came from the cache, and whether it was made on the loading thread.
    bool MeshFromCache() const { return fromCache_; }
    bool MeshMadeInBackground() const { return madeInBackground_; }
    std::size_t AgentCount() const { return agents_.size(); }

private:
    friend class NavMeshAgent;

    // A mesh made from a scene's geometry, on whichever thread: it touches nothing shared.
    struct Made;
    static void Make(Made& made, const NavGeometry& geometry, const NavBuildSettings& settings,
                     const std::filesystem::path& cacheDirectory, const ProgressReport& progress = {});
    void Build(const Scene& scene);
    void Adopt(Made& made, const Scene& scene);
    void Drop();
    void Join(NavMeshAgent& agent);
    void Leave(NavMeshAgent& agent);

    std::filesystem::path cacheDirectory_;
    NavBuildSettings settings_;
    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<NavCrowd> crowd_;
    const Scene* scene_ = nullptr;
    std::vector<NavMeshAgent*> agents_;
    int buildCount_ = 0;
    bool fromCache_ = false;
    bool madeInBackground_ = false;
    // The background work's result for the scene about to come in.
    std::uint64_t preparedFor_ = 0;  // the scene's serial: a dropped scene's address may be reused
    std::shared_ptr<Made> prepared_;
};

}  // namespace ms
