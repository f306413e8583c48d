/*
 * Keeps the table of which collision layers meet and the names the layers go by. Both tables are
 * indexed by the enum value, and the lookups that take a layer test that index before they read.
 * The masks are checked for symmetry while compiling, so a row that lists a layer whose own row
 * does not list it back stops the build.
 */
#include "platform/physics/CollisionLayer.h"

#include <array>

namespace ms {
namespace {

constexpr std::size_t kCount = static_cast<std::size_t>(CollisionLayer::Count);

constexpr std::array<const char*, kCount> kNames = {"Default", "Player", "PlayerSensor", "Civilian", "CivilianSensor"};

constexpr std::uint32_t Bit(CollisionLayer l) { return CollisionLayerBit(l); }

constexpr std::uint32_t kSolid = Bit(CollisionLayer::Default) | Bit(CollisionLayer::Player) | Bit(CollisionLayer::Civilian);

constexpr std::array<std::uint32_t, kCount> kMasks = {
    kSolid,                                                // Default
    kSolid | Bit(CollisionLayer::PlayerSensor),            // Player
    Bit(CollisionLayer::Player),                           // PlayerSensor
    kSolid | Bit(CollisionLayer::CivilianSensor),          // Civilian
    Bit(CollisionLayer::Civilian),                         // CivilianSensor
};

constexpr bool Symmetric() {
    for (std::size_t a = 0; a < kCount; ++a) {
        for (std::size_t b = 0; b < kCount; ++b) {
            // Bit b of row a against bit a of row b. Player is 1 and PlayerSensor is 2, so bit 2
            // of row 1 needs bit 1 of row 2.
            if (((kMasks[a] >> b) & 1u) != ((kMasks[b] >> a) & 1u)) return false;
        }
    }
    return true;
}
static_assert(Symmetric(), "a pair meets from both sides or from neither");

}  // namespace

std::uint32_t CollisionLayerMask(CollisionLayer layer) {
    const auto i = static_cast<std::size_t>(layer);
    // Count and anything above it get an empty mask, so they meet nothing.
    return i < kCount ? kMasks[i] : 0u;
}

const char* CollisionLayerName(CollisionLayer layer) {
    const auto i = static_cast<std::size_t>(layer);
    return i < kCount ? kNames[i] : "?";
}

std::optional<CollisionLayer> CollisionLayerNamed(std::string_view name) {
    for (std::size_t i = 0; i < kCount; ++i) {
        if (name == kNames[i]) return static_cast<CollisionLayer>(i);
    }
    return std::nullopt;
}

std::string CollisionLayerNames() {
    std::string out;
    for (const char* n : kNames) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

}  // namespace ms
