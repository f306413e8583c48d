#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ms {

// 64-bit FNV-1a: stable across runs and builds, used for cache keys and file checksums.
class Fnv1a64 {
public:
    Fnv1a64& Add(const void* data, std::size_t size);
    Fnv1a64& Add(std::span<const std::uint8_t> bytes) { return Add(bytes.data(), bytes.size()); }
    Fnv1a64& AddU32(std::uint32_t v);
    Fnv1a64& AddI32(std::int32_t v) { return AddU32(static_cast<std::uint32_t>(v)); }
    Fnv1a64& AddFloat(float v);

    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace ms
