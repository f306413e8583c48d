#pragma once

#include <cstdint>

#include "platform/navigation/NavGeometry.h"

namespace ms {

// Shape of a generated city district: a square ground cut into blocks by streets, each block a grid
// of box buildings with alleys between them, and a few blocks left open as squares.
struct CityLayout {
    float size = 400.0f;          // side of the ground, centred on the origin
    float streetWidth = 12.0f;
    float blockSize = 38.0f;      // block pitch is blockSize + streetWidth
    int buildingsPerSide = 3;     // per block, in each direction
    float alleyWidth = 3.0f;
    float minHeight = 6.0f;
    float maxHeight = 40.0f;
    int squares = 4;              // blocks left without buildings
    std::uint32_t seed = 1;
};

// Deterministic for a layout: the same layout always gives the same soup.
class CityGeometry {
public:
    static NavGeometry Make(const CityLayout& layout = {});
    // Centre of street crossing (i, j), counted from the -X/-Z corner; handy for placing agents.
    static Vec3 Crossing(const CityLayout& layout, int i, int j);
    static int BlocksPerSide(const CityLayout& layout);
};

}  // namespace ms
