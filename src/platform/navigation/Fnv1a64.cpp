#include "platform/navigation/Fnv1a64.h"

#include <bit>

namespace ms {

Fnv1a64& Fnv1a64::Add(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint64_t h = hash_;
    for (std::size_t i = 0; i < size; ++i) {
        h = (h ^ p[i]) * 0x100000001b3ull;
    }
    hash_ = h;
    return *this;
}

// Values are fed little-endian byte by byte so the key does not depend on host byte order.
Fnv1a64& Fnv1a64::AddU32(std::uint32_t v) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    return Add(bytes, sizeof bytes);
}

Fnv1a64& Fnv1a64::AddFloat(float v) {
    // -0 and +0 describe the same geometry.
    return AddU32(v == 0.0f ? 0u : std::bit_cast<std::uint32_t>(v));
}

}  // namespace ms
