#pragma once

#include <cstdint>

namespace ms {

class PlayerOptions;
class ViewSystem;

// Hands the player's three volumes to the sound output once after each change of the options.
// The mixer has one master volume today: the master volume goes to it; music and effects are
// passed on here once the mixer mixes them on buses of their own.
class PlayerVolumes {
public:
    void Apply(const PlayerOptions& options, ViewSystem* view);

private:
    const PlayerOptions* from_ = nullptr;
    std::uint64_t serial_ = 0;
    bool hadOutput_ = false;
};

}  // namespace ms
