#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ms {

// Which colliders meet at all. Two colliders whose layers do not meet never become a pair: the
// broadphase drops it, so it costs no contact test and reports nothing. Queries (rays, sweeps,
// overlaps) ignore collision layers; they filter by the object's layer bits instead.
//
// Sensors are triggers that only ever react to one kind of collider, often with wide volumes that
// would otherwise pair with every building and car they sweep over.
enum class CollisionLayer : std::uint8_t {
    Default,         // meets every layer but the sensors
    Player,          // the player's forms: meets everything, the player's sensors too
    PlayerSensor,    // meets Player only
    Civilian,        // walkers of the crowd: meets everything, their sensors too
    CivilianSensor,  // meets Civilian only
    Count,
};

inline constexpr std::uint32_t CollisionLayerBit(CollisionLayer layer) { return 1u << static_cast<unsigned>(layer); }

// The bits of the layers that `layer` meets; the table is symmetric.
std::uint32_t CollisionLayerMask(CollisionLayer layer);
inline bool LayersMeet(CollisionLayer a, CollisionLayer b) { return (CollisionLayerMask(a) & CollisionLayerBit(b)) != 0; }

const char* CollisionLayerName(CollisionLayer layer);
// None for a name outside the table (names are case-sensitive).
std::optional<CollisionLayer> CollisionLayerNamed(std::string_view name);
// "Default, Player, ..." for error messages.
std::string CollisionLayerNames();

}  // namespace ms
