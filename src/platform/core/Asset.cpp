/*
 * Stores assets under a key of kind and name, so a sprite and a sound may share a name. The static
 * Assets calls forward to the table held by the current engine's services; Find and Clear tolerate
 * having no engine, while Add needs one.
 */
#include "platform/core/Asset.h"

#include "platform/core/Engine.h"

namespace ms {

const char* AssetKindName(AssetKind kind) {
    switch (kind) {
        case AssetKind::Sprite: return "sprite";
        case AssetKind::Sound: return "sound";
        case AssetKind::Material: return "material";
        case AssetKind::AnimatorController: return "animator controller";
        case AssetKind::Mesh: return "mesh";
        case AssetKind::Font: return "font";
        case AssetKind::Texture: return "texture";
        case AssetKind::Count: break;
    }
    return "asset";
}

const Asset* AssetTable::Add(std::unique_ptr<Asset> asset) {
    auto key = std::make_pair(static_cast<int>(asset->Kind()), asset->Name());
    // try_emplace leaves the pointer unmoved when the key exists, so a rejected asset is still
    // owned by the parameter and is destroyed with it.
    auto [it, added] = table_.try_emplace(std::move(key), std::move(asset));
    return added ? it->second.get() : nullptr;
}

const Asset* AssetTable::Find(AssetKind kind, std::string_view name) const {
    auto it = table_.find(std::make_pair(static_cast<int>(kind), std::string(name)));
    return it == table_.end() ? nullptr : it->second.get();
}

const Asset* Assets::Add(std::unique_ptr<Asset> asset) { return Engine::Current().Services().Get<AssetTable>().Add(std::move(asset)); }

const Asset* Assets::Find(AssetKind kind, std::string_view name) {
    return Engine::HasCurrent() ? Engine::Current().Services().Get<AssetTable>().Find(kind, name) : nullptr;
}

void Assets::Clear() {
    if (Engine::HasCurrent()) Engine::Current().Services().Get<AssetTable>().Clear();
}

}  // namespace ms
