#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace ms {

enum class AssetKind { Sprite, Sound, Material, AnimatorController, Mesh, Font, Texture, Count };

const char* AssetKindName(AssetKind kind);

// Shared read-only data named in scene files: sprites, sounds, materials, animator controllers.
// Assets live as long as their engine; components point at them without owning them.
class Asset {
public:
    Asset(AssetKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
    virtual ~Asset() = default;
    AssetKind Kind() const { return kind_; }
    const std::string& Name() const { return name_; }

private:
    AssetKind kind_;
    std::string name_;
};

// One engine's assets by kind and name (the engine owns it; see Engine::Services).
class AssetTable {
public:
    // Takes ownership. Returns null (and keeps the first) when that kind already has an asset of that
    // name: components may already point at the first.
    const Asset* Add(std::unique_ptr<Asset> asset);
    const Asset* Find(AssetKind kind, std::string_view name) const;
    void Clear() { table_.clear(); }

private:
    std::map<std::pair<int, std::string>, std::unique_ptr<Asset>, std::less<>> table_;
};

// The running engine's assets, as game code and tests reach them.
class Assets {
public:
    static const Asset* Add(std::unique_ptr<Asset> asset);
    static const Asset* Find(AssetKind kind, std::string_view name);  // null also when no engine runs
    static void Clear();
};

// A field that names an asset of type T (T::kAssetKind). Reads as the asset's name; empty when unset.
template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(const T* asset) : asset_(asset) {}
    const T* Get() const { return asset_; }
    const T* operator->() const { return asset_; }
    explicit operator bool() const { return asset_ != nullptr; }
    std::string_view Name() const { return asset_ ? std::string_view(asset_->Name()) : std::string_view(); }
    bool operator==(const AssetRef&) const = default;

private:
    const T* asset_ = nullptr;
};

}  // namespace ms
