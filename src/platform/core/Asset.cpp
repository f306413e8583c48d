#include "platform/core/Asset.h"

#include <map>
#include <utility>

namespace ms {
namespace {

using AssetMap = std::map<std::pair<int, std::string>, std::unique_ptr<Asset>, std::less<>>;

AssetMap& Table() {
    static AssetMap table;
    return table;
}

}  // namespace

const char* AssetKindName(AssetKind kind) {
    switch (kind) {
        case AssetKind::Sprite: return "sprite";
        case AssetKind::Sound: return "sound";
        case AssetKind::Material: return "material";
        case AssetKind::AnimatorController: return "animator controller";
        case AssetKind::Mesh: return "mesh";
        case AssetKind::Font: return "font";
        case AssetKind::Count: break;
    }
    return "asset";
}

const Asset* Assets::Add(std::unique_ptr<Asset> asset) {
    auto key = std::make_pair(static_cast<int>(asset->Kind()), asset->Name());
    auto [it, added] = Table().try_emplace(std::move(key), std::move(asset));
    return added ? it->second.get() : nullptr;
}

const Asset* Assets::Find(AssetKind kind, std::string_view name) {
    auto& table = Table();
    auto it = table.find(std::make_pair(static_cast<int>(kind), std::string(name)));
    return it == table.end() ? nullptr : it->second.get();
}

void Assets::Clear() { Table().clear(); }

}  // namespace ms
