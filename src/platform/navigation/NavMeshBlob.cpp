/*
 * Packs navmesh tiles and their grid description into one byte blob and unpacks it again with
 * checks. The layout is a fixed header followed by, for each tile, a 32-bit size and the tile
 * bytes padded to a multiple of four. Write and Read must agree on that layout and on kVersion.
 * Read passes each tile through CheckTile before listing it, because Detour follows the counts and
 * indices in a tile without checking them itself. The tiles it returns are views into the input,
 * which must outlive them.
 */
#include "platform/navigation/NavMeshBlob.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <cmath>
#include <cstring>

namespace ms {
namespace {

// Stored in machine byte order: the bytes 4d 4e 41 56 on a little-endian machine spell the text.
constexpr std::uint32_t kMagic = 0x56414e4du;  // "MNAV"

// Copied to and from the blob as raw bytes, so its field order, types and padding, those of
// NavMeshBlobInfo included, are the format. A change to either needs a new kVersion.
struct Header {
    std::uint32_t magic;
    std::uint32_t version;
    NavMeshBlobInfo info;
    std::uint32_t tileCount;
};

// Detour stores counts as ints; anything past this is corrupt, and it keeps the size sums in range.
constexpr std::int64_t kMaxCount = 1 << 24;

// Rounds up to a multiple of four: 5 becomes 8, while 8 stays 8.
std::int64_t Align4(std::int64_t v) { return (v + 3) & ~std::int64_t{3}; }

// Returns the reason a tile is refused, or an empty string. The order matters: counts are bounded
// before they enter the size sum, and the size is confirmed before the arrays are read.
std::string CheckTile(std::span<const std::uint8_t> tile) {
    if (tile.size() < sizeof(dtMeshHeader)) {
        return "tile shorter than its header";
    }
    dtMeshHeader h;
    // Copied out rather than cast, so the bytes need no particular alignment.
    std::memcpy(&h, tile.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) {
        return "tile has a wrong magic or version";
    }
    const int counts[] = {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount, h.offMeshConCount};
    for (const int c : counts) {
        if (c < 0 || c > kMaxCount) {
            return "tile has an impossible element count";
        }
    }
    // Off-mesh connections count as polygons but have no detail mesh: 50 polygons with 3
    // connections need 47 detail meshes.
    if (h.polyCount > 0 && h.detailMeshCount != h.polyCount - h.offMeshConCount) {
        return "tile detail mesh count does not match its polygons";
    }
    // The arrays in the order Detour lays them out, each padded to four bytes. A vertex is three
    // floats, 12 bytes, and a detail triangle is four single bytes.
    const std::int64_t size = Align4(sizeof(dtMeshHeader)) + Align4(12ll * h.vertCount) +
                              Align4(std::int64_t{sizeof(dtPoly)} * h.polyCount) +
                              Align4(std::int64_t{sizeof(dtLink)} * h.maxLinkCount) +
                              Align4(std::int64_t{sizeof(dtPolyDetail)} * h.detailMeshCount) +
                              Align4(12ll * h.detailVertCount) + Align4(4ll * h.detailTriCount) +
                              Align4(std::int64_t{sizeof(dtBVNode)} * h.bvNodeCount) +
                              Align4(std::int64_t{sizeof(dtOffMeshConnection)} * h.offMeshConCount);
    if (size > static_cast<std::int64_t>(tile.size())) {
        return "tile data is truncated";
    }
    // Walk the polygons and detail meshes the way Detour will, checking every index it follows.
    const std::uint8_t* p = tile.data() + Align4(sizeof(dtMeshHeader)) + Align4(12ll * h.vertCount);
    for (int i = 0; i < h.polyCount; ++i) {
        dtPoly poly;
        std::memcpy(&poly, p + std::int64_t{sizeof(dtPoly)} * i, sizeof poly);
        // Must come before the loop below, which reads verts and neis, arrays of
        // DT_VERTS_PER_POLYGON entries.
        if (poly.vertCount > DT_VERTS_PER_POLYGON) {
            return "tile polygon has too many vertices";
        }
        for (int j = 0; j < poly.vertCount; ++j) {
            if (poly.verts[j] >= h.vertCount) {
                return "tile polygon refers to a missing vertex";
            }
            const unsigned short nei = poly.neis[j];
            // Neighbours are stored as index plus one, with 0 for none, so a value equal to
            // polyCount is valid: among 10 polygons, 10 means polygon 9 and 11 is missing. With
            // DT_EXT_LINK set the value describes a tile border instead of a polygon.
            if (!(nei & DT_EXT_LINK) && nei > h.polyCount) {
                return "tile polygon refers to a missing neighbour";
            }
        }
    }
    // Steps over the links unread, since Detour builds them itself when the tile is added.
    const std::uint8_t* d = p + Align4(std::int64_t{sizeof(dtPoly)} * h.polyCount) +
                            Align4(std::int64_t{sizeof(dtLink)} * h.maxLinkCount);
    for (int i = 0; i < h.detailMeshCount; ++i) {
        dtPolyDetail pd;
        std::memcpy(&pd, d + std::int64_t{sizeof(dtPolyDetail)} * i, sizeof pd);
        // Summed in 64 bits, because a base near the top of its 32-bit range would wrap round to a
        // small, passing value.
        if (std::int64_t{pd.vertBase} + pd.vertCount > h.detailVertCount ||
            std::int64_t{pd.triBase} + pd.triCount > h.detailTriCount) {
            return "tile detail mesh refers to missing data";
        }
    }
    return {};
}

}  // namespace

std::vector<std::uint8_t> NavMeshBlob::Write(const NavMeshBlobInfo& info,
                                             const std::vector<std::vector<std::uint8_t>>& tiles) {
    Header header{};
    header.magic = kMagic;
    header.version = kVersion;
    header.info = info;
    header.tileCount = static_cast<std::uint32_t>(tiles.size());
    std::size_t total = sizeof header;
    for (const auto& t : tiles) {
        // A 10 byte tile takes 4 + 12 = 16 bytes; the size written is the unpadded 10.
        total += sizeof(std::uint32_t) + static_cast<std::size_t>(Align4(static_cast<std::int64_t>(t.size())));
    }
    std::vector<std::uint8_t> out(total, 0);
    std::memcpy(out.data(), &header, sizeof header);
    std::size_t at = sizeof header;
    for (const auto& t : tiles) {
        const auto size = static_cast<std::uint32_t>(t.size());
        std::memcpy(out.data() + at, &size, sizeof size);
        at += sizeof size;
        // An empty vector may return a null pointer, which memcpy does not allow even for zero
        // bytes.
        if (!t.empty()) {
            std::memcpy(out.data() + at, t.data(), t.size());
        }
        at += static_cast<std::size_t>(Align4(size));
    }
    return out;
}

// Returns an empty string on success. `info` is written only then, but `tiles` may already hold
// the tiles before the one that failed.
std::string NavMeshBlob::Read(std::span<const std::uint8_t> data, NavMeshBlobInfo& info,
                              std::vector<std::span<const std::uint8_t>>& tiles) {
    tiles.clear();
    Header header;
    if (data.size() < sizeof header) {
        return "navmesh data is shorter than its header";
    }
    std::memcpy(&header, data.data(), sizeof header);
    if (header.magic != kMagic) {
        return "navmesh data has a wrong magic number";
    }
    if (header.version != kVersion) {
        return "navmesh data has version " + std::to_string(header.version) + ", expected " +
               std::to_string(kVersion);
    }
    const NavMeshBlobInfo& in = header.info;
    const bool finite = std::isfinite(in.origin[0]) && std::isfinite(in.origin[1]) &&
                        std::isfinite(in.origin[2]) && std::isfinite(in.agentHeight) &&
                        std::isfinite(in.agentRadius) && std::isfinite(in.agentMaxClimb);
    // The negated comparisons also refuse NaN. maxTiles is known to be positive by the time it is
    // cast, so the cast cannot turn a negative limit into a huge one.
    if (!finite || !(in.tileWidth > 0) || !(in.tileDepth > 0) || !(in.cellHeight > 0) ||
        in.maxTiles <= 0 || in.maxPolysPerTile <= 0 || header.tileCount > static_cast<std::uint32_t>(in.maxTiles)) {
        return "navmesh data has an invalid grid description";
    }
    std::size_t at = sizeof header;
    for (std::uint32_t i = 0; i < header.tileCount; ++i) {
        std::uint32_t size = 0;
        // `at` does not pass the end, so this subtraction cannot wrap, whereas adding an untrusted
        // size to `at` might.
        if (data.size() - at < sizeof size) {
            return "navmesh data is truncated at tile " + std::to_string(i);
        }
        std::memcpy(&size, data.data() + at, sizeof size);
        at += sizeof size;
        const auto padded = static_cast<std::uint64_t>(Align4(size));
        if (data.size() - at < padded) {
            return "navmesh data is truncated at tile " + std::to_string(i);
        }
        const auto tile = data.subspan(at, size);
        if (std::string why = CheckTile(tile); !why.empty()) {
            return "navmesh tile " + std::to_string(i) + ": " + why;
        }
        tiles.push_back(tile);
        at += padded;
    }
    // The tiles must use up the data exactly, so leftover bytes mean the count or a size does not
    // match the content.
    if (at != data.size()) {
        return "navmesh data has trailing bytes";
    }
    info = in;
    return {};
}

}  // namespace ms
