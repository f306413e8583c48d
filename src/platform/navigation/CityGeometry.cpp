/*
 * Generates a city as plain geometry: one ground sheet, then, block by block, either a grid of
 * boxes or an open square with a monument. Crossing supplies the corner each block is measured
 * from, and BlocksPerSide how many blocks fit. One generator feeds the choice of squares first and
 * the building heights after it, so adding, removing or reordering a draw changes everything drawn
 * later.
 */
#include "platform/navigation/CityGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ms {
namespace {

// Small LCG: the layout must not depend on the standard library's random engines.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    std::uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are dropped,
        // leaving 24 bits.
        return state_ >> 8;
    }
    // A float holds 24 bits exactly, so the result stays below 1 and is not rounded up to it.
    float Unit() { return static_cast<float>(Next() & 0xffffff) / static_cast<float>(0x1000000); }

private:
    std::uint32_t state_;
};

}  // namespace

int CityGeometry::BlocksPerSide(const CityLayout& layout) {
    const float pitch = layout.blockSize + layout.streetWidth;
    // The negated comparisons also turn away NaN.
    if (!(pitch > 0) || !(layout.size > 0)) return 0;
    // Only whole blocks count: 400 / (38 + 12) gives 8, while a size of 430 also gives 8 and
    // leaves a bare margin of 15 on each side.
    return std::max(0, static_cast<int>(std::floor(layout.size / pitch)));
}

Vec3 CityGeometry::Crossing(const CityLayout& layout, int i, int j) {
    const float pitch = layout.blockSize + layout.streetWidth;
    const int blocks = BlocksPerSide(layout);
    // Streets run along the edges of the pitch cells; the city grid is centred on the origin.
    const float origin = -0.5f * pitch * static_cast<float>(blocks);
    // With the default layout the origin is -200, so crossing (0, 0) is at (-200, 0, -200) and (4,
    // 4) in the centre.
    return {origin + pitch * static_cast<float>(i), 0.0f, origin + pitch * static_cast<float>(j)};
}

NavGeometry CityGeometry::Make(const CityLayout& layout) {
    NavGeometry g;
    const float half = layout.size * 0.5f;
    g.AddGround(-half, -half, half, half, 0.0f, 25.0f);

    const int blocks = BlocksPerSide(layout);
    if (blocks == 0 || layout.buildingsPerSide <= 0) return g;
    Lcg rng(layout.seed);
    std::vector<bool> square(static_cast<std::size_t>(blocks * blocks), false);
    // Capping the count at the number of blocks guarantees a free one for each pick; otherwise the
    // search below would never end.
    for (int n = 0; n < std::min(layout.squares, blocks * blocks); ++n) {
        int pick = static_cast<int>(rng.Next() % static_cast<std::uint32_t>(blocks * blocks));
        while (square[static_cast<std::size_t>(pick)]) pick = (pick + 1) % (blocks * blocks);
        square[static_cast<std::size_t>(pick)] = true;
    }

    const int per = layout.buildingsPerSide;
    // By default (38 - 3 * 2) / 3, about 10.67 wide. The floor of 1 keeps boxes from turning
    // inside out when alleys use up the block.
    const float building =
        std::max(1.0f, (layout.blockSize - layout.alleyWidth * static_cast<float>(per - 1)) / static_cast<float>(per));
    for (int bz = 0; bz < blocks; ++bz) {
        for (int bx = 0; bx < blocks; ++bx) {
            // Crossings lie mid-street, so half a street leads to the block: from -200 to -194 for
            // the first.
            const Vec3 corner = Crossing(layout, bx, bz) +
                                Vec3{layout.streetWidth * 0.5f, 0.0f, layout.streetWidth * 0.5f};
            if (square[static_cast<std::size_t>(bz * blocks + bx)]) {
                // An open square with a low monument in the middle.
                const Vec3 c = corner + Vec3{layout.blockSize * 0.5f, 0.0f, layout.blockSize * 0.5f};
                g.AddBox(c - Vec3{2.0f, 0.0f, 2.0f}, c + Vec3{2.0f, 1.5f, 2.0f});
                // No heights are drawn for a square, so where squares fall also shifts the heights
                // of later buildings.
                continue;
            }
            for (int z = 0; z < per; ++z) {
                for (int x = 0; x < per; ++x) {
                    const float height = layout.minHeight + (layout.maxHeight - layout.minHeight) * rng.Unit();
                    const Vec3 min = corner + Vec3{static_cast<float>(x) * (building + layout.alleyWidth), 0.0f,
                                                   static_cast<float>(z) * (building + layout.alleyWidth)};
                    g.AddBox(min, min + Vec3{building, height, building});
                }
            }
        }
    }
    return g;
}

}  // namespace ms
