// Navmesh build, cache load and crowd update over a generated 400 x 400 m district.
// Targets: build <= 500 ms, cache load <= 20 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/navigation/CityGeometry.h"
#include "platform/navigation/NavCrowd.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshCache.h"

namespace {

// Measures the navmesh from generation to use: building it from city geometry, getting it back
// through the disk cache, and moving a crowd over it. City() generates the geometry once, on first
// use, and the benchmarks share it read-only. Builds return a result holding raw data, which
// NavMesh::FromData turns into the mesh that NavCrowd walks on.
const ms::NavGeometry& City() {
    static const ms::NavGeometry city = ms::CityGeometry::Make();
    return city;
}

void BM_BuildCityNavMesh(benchmark::State& state) {
    ms::NavBuildSettings settings;
    settings.threads = static_cast<int>(state.range(0));
    int polygons = 0;
    int tiles = 0;
    for (auto _ : state) {
        const ms::NavBuildResult result = ms::NavMeshBuilder::Build(City(), settings);
        if (!result.Ok()) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        // Overwritten on each pass, so the counters describe the last build.
        polygons = result.polygonCount;
        tiles = result.tileCount;
        benchmark::DoNotOptimize(result.data.data());
    }
    state.counters["triangles"] = City().TriangleCount();
    state.counters["solids"] = static_cast<double>(City().solids.size());
    state.counters["tiles"] = tiles;
    state.counters["polygons"] = polygons;
}
// Runs with thread settings 0 and 1. Wall time is used because the library's default CPU time
// covers the main thread alone and would miss work done on others.
BENCHMARK(BM_BuildCityNavMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading and checking the cached file, then making the runtime navmesh from it.
void BM_LoadCityNavMeshFromCache(benchmark::State& state) {
    // The process id keeps runs going on at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("mechshift-navbench-" + std::to_string(::getpid()));
    ms::NavMeshCache cache(dir);
    // Fills the cache before timing. The timed calls must pass the same geometry and settings to
    // find this entry.
    const ms::NavBuildResult first = cache.LoadOrBuild(City(), {});
    if (!first.Ok()) {
        state.SkipWithError(first.error.c_str());
        return;
    }
    for (auto _ : state) {
        // A fresh cache object per pass, so nothing an earlier object held in memory can answer in
        // place of the file.
        ms::NavMeshCache reader(dir);
        const ms::NavBuildResult loaded = reader.LoadOrBuild(City(), {});
        std::string error;
        const auto mesh = ms::NavMesh::FromData(loaded.data, error);
        // A silent rebuild would be timed as a load, so it counts as an error. Leaving by break
        // rather than return still reaches the directory removal below.
        if (!loaded.fromCache || !mesh) {
            state.SkipWithError("cache was not used");
            break;
        }
        benchmark::DoNotOptimize(mesh.get());
    }
    state.counters["bytes"] = static_cast<double>(first.data.size());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadCityNavMeshFromCache)->Unit(benchmark::kMillisecond)->UseRealTime();

// 30 agents crossing the district between opposite street crossings; one 60 Hz step per iteration.
void BM_CrowdUpdate30Agents(benchmark::State& state) {
    const ms::NavBuildResult built = ms::NavMeshBuilder::Build(City(), {});
    std::string error;
    const auto mesh = ms::NavMesh::FromData(built.data, error);
    if (!mesh) {
        state.SkipWithError(error.c_str());
        return;
    }
    const ms::CityLayout layout;
    const int blocks = ms::CityGeometry::BlocksPerSide(layout);
    ms::NavCrowd crowd(*mesh);
    std::vector<ms::AgentId> ids;
    std::vector<std::pair<ms::Vec3, ms::Vec3>> trips;
    for (int i = 0; i < 30; ++i) {
        // Both indices lie in 1 to blocks - 1, off the outer lines; blocks must be at least 2 or
        // the modulo divides by zero. With 10 blocks, agent 4 gets a = 5 and b = 1 + 28 % 9 = 2.
        const int a = 1 + i % (blocks - 1);
        const int b = 1 + (i * 7) % (blocks - 1);
        const bool alongX = i % 2 == 0;
        const ms::Vec3 from = alongX ? ms::CityGeometry::Crossing(layout, 0, a) : ms::CityGeometry::Crossing(layout, a, 0);
        const ms::Vec3 to = alongX ? ms::CityGeometry::Crossing(layout, blocks, b)
                                   : ms::CityGeometry::Crossing(layout, b, blocks);
        // The agent starts 1 m off the crossing on both axes, but the trip stores the crossing
        // itself, so a returning walker heads there.
        const ms::AgentId id = crowd.AddAgent(from + ms::Vec3{1.0f, 0, 1.0f}, {});
        crowd.SetDestination(id, to);
        ids.push_back(id);
        trips.emplace_back(from, to);
    }
    // Let every path get planned before timing the steady state.
    for (int i = 0; i < 30; ++i) crowd.Update(1.0f / 60.0f);
    std::int64_t steps = 0;
    for (auto _ : state) {
        crowd.Update(1.0f / 60.0f);
        // Walkers who arrive turn back, so the run measures walking rather than standing.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (!crowd.HasPath(ids[i])) {
                // Swapping keeps the second entry as the current goal, so the next arrival simply
                // swaps back.
                std::swap(trips[i].first, trips[i].second);
                crowd.SetDestination(ids[i], trips[i].second);
            }
        }
        ++steps;
    }
    int walking = 0;
    // Counted once after the last step, so it is a snapshot and not an average.
    for (const ms::AgentId id : ids) walking += crowd.HasPath(id) ? 1 : 0;
    state.counters["walking"] = walking;
    state.counters["agents"] = static_cast<double>(ids.size());
    state.SetItemsProcessed(steps * static_cast<std::int64_t>(ids.size()));
}
BENCHMARK(BM_CrowdUpdate30Agents)->Unit(benchmark::kMicrosecond);

}  // namespace

// Written out instead of using BENCHMARK_MAIN so that logging to stderr is off before any
// benchmark runs.
int main(int argc, char** argv) {
    ms::Log::SetStderr(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
