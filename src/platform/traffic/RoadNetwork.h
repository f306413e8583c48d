#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace ms {

// The streets traffic drives on, from a road file (data/roads/NAME.json): junctions joined by roads,
// each road made of one lane per direction, kept to the right of its centre line. A lane runs from the
// edge of its start junction to the edge of its end junction; what lies between is the junction's,
// where one car crosses at a time.
class RoadNetwork {
public:
    struct Junction {
        std::string name;
        Vec3 position;
        std::vector<int> incoming;  // lanes that end here
        std::vector<int> outgoing;  // lanes that start here
    };
    struct Lane {
        int from = 0;  // junction indexes
        int to = 0;
        int reverse = -1;  // the lane of the same road the other way, -1 on a one-way road
        Vec3 start;        // centre of the lane at the edge of `from`
        Vec3 direction;    // unit, on the ground plane
        float length = 0;  // from edge to edge
        float speed = 0;   // top speed, units per second

        Vec3 PointAt(float distance) const { return start + direction * distance; }
    };

    // Limits that keep a broken or hostile file from asking for unbounded work.
    static constexpr std::size_t kMaxJunctions = 4096;
    static constexpr std::size_t kMaxRoads = 8192;

    // Reads a road file. On failure `out` is untouched and `error` holds one line naming the file and
    // the place ("roads/District.json: road 3 (J00 -> J01), field to: no junction named \"J9\"").
    static bool Load(const std::string& path, RoadNetwork& out, std::string& error);
    static bool Parse(std::string_view text, const std::string& fileName, RoadNetwork& out, std::string& error);

    const std::vector<Junction>& Junctions() const { return junctions_; }
    const std::vector<Lane>& Lanes() const { return lanes_; }
    float JunctionRadius() const { return junctionRadius_; }
    float LaneOffset() const { return laneOffset_; }

private:
    std::vector<Junction> junctions_;
    std::vector<Lane> lanes_;
    float junctionRadius_ = 6.0f;
    float laneOffset_ = 2.5f;
};

}  // namespace ms
