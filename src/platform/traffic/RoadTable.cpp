/*
 * Fills and searches the set of road networks. LoadAll gathers the networks in a local map and
 * moves them into the table only once every file has been read. The table owns what Find returns:
 * loading or adding the same name again destroys the old network, so a pointer kept from before,
 * as TrafficSpawner keeps one, must not be used afterwards.
 */
#include "platform/traffic/RoadTable.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/core/Engine.h"

namespace ms {

bool RoadTable::LoadAll(const std::string& dataDir, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(dataDir) / "roads";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return true;
    std::vector<fs::path> files;
    for (const fs::directory_entry& f : fs::directory_iterator(dir, ec)) {
        if (f.path().extension() == ".json") files.push_back(f.path());
    }
    if (ec) {
        error = dir.string() + ": cannot be listed: " + ec.message();
        return false;
    }
    // Directory order is unspecified; sorting makes the first bad file reported the same each
    // time.
    std::sort(files.begin(), files.end());
    std::map<std::string, std::unique_ptr<RoadNetwork>, std::less<>> loaded;
    for (const fs::path& f : files) {
        auto network = std::make_unique<RoadNetwork>();
        if (!RoadNetwork::Load(f.string(), *network, error)) return false;
        loaded[f.stem().string()] = std::move(network);
    }
    // Names that this folder does not have keep their networks.
    for (auto& [name, network] : loaded) networks_[name] = std::move(network);
    return true;
}

void RoadTable::Add(std::string name, RoadNetwork network) {
    networks_[std::move(name)] = std::make_unique<RoadNetwork>(std::move(network));
}

const RoadNetwork* RoadTable::Find(std::string_view name) const {
    const auto it = networks_.find(name);
    return it == networks_.end() ? nullptr : it->second.get();
}

RoadTable* RoadTable::Current() {
    return Engine::HasCurrent() ? Engine::Current().Services().Find<RoadTable>() : nullptr;
}

}  // namespace ms
