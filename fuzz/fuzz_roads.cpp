// Feeds each input to the road-file reader. Errors are expected; crashes, sanitizer reports and
// messages of more than one short line are not, nor a network whose lanes and junctions disagree.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/traffic/RoadNetwork.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ms::RoadNetwork net;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!ms::RoadNetwork::Parse(text, "roads/fuzz.json", net, error)) {
        if (error.empty() || error.size() > 1000 || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    const int lanes = static_cast<int>(net.Lanes().size());
    const int junctions = static_cast<int>(net.Junctions().size());
    for (const ms::RoadNetwork::Lane& lane : net.Lanes()) {
        if (lane.from < 0 || lane.from >= junctions || lane.to < 0 || lane.to >= junctions) __builtin_trap();
        if (lane.reverse >= lanes || !(lane.length > 0) || !std::isfinite(lane.start.x + lane.start.z)) __builtin_trap();
    }
    for (const ms::RoadNetwork::Junction& j : net.Junctions()) {
        if (!j.incoming.empty() && j.outgoing.empty()) __builtin_trap();
        for (int l : j.outgoing) {
            if (l < 0 || l >= lanes) __builtin_trap();
        }
    }
    return 0;
}
