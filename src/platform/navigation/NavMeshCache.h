#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/navigation/NavBuildSettings.h"
#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMeshBuilder.h"

namespace ms {

// Built navmeshes on disk, one file per input: <dir>/navmesh-<key hex>.bin, the folder and files
// private to their owner. A file is used only when it is a regular file whose header, size and
// checksum all hold; anything else is rebuilt and rewritten.
class NavMeshCache {
public:
    // Bump when the build or the file layout changes meaning, so old files stop matching.
    static constexpr std::uint32_t kFormatVersion = 1;

    explicit NavMeshCache(std::filesystem::path directory);

    // Stable across runs: hashes the triangles, the settings that shape the mesh and the format.
    static std::uint64_t Key(const NavGeometry& geometry, const NavBuildSettings& settings);
    std::filesystem::path FileFor(std::uint64_t key) const;

    // The cached blob for `key`; nullopt when missing or not trustworthy (logged).
    std::optional<std::vector<std::uint8_t>> Load(std::uint64_t key) const;
    // Writes through a temporary file and a rename, so readers never see half a file.
    bool Save(std::uint64_t key, std::span<const std::uint8_t> data, std::string* error = nullptr) const;

    // Cached blob when valid, else a fresh build that is then saved (a failed save is logged only).
    // `progress` hears of a build's tiles as NavMeshBuilder::Build tells them, and 1 once read back.
    NavBuildResult LoadOrBuild(const NavGeometry& geometry, const NavBuildSettings& settings,
                               const NavMeshBuilder::Progress& progress = {});
    // How many times LoadOrBuild had to run the builder.
    int BuildCount() const { return buildCount_; }

private:
    std::filesystem::path directory_;
    int buildCount_ = 0;
};

}  // namespace ms
