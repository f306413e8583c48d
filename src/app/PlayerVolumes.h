#pragma once

#include <cstdint>

namespace ms {

class AudioOutput;
class PlayerOptions;

// Hands the player's three volumes (master, music, effects) to the current sound output once after
// each change of the options, and again whenever the output itself changes (a window opened).
class PlayerVolumes {
public:
    void Apply(const PlayerOptions& options);

private:
    const PlayerOptions* from_ = nullptr;
    const AudioOutput* output_ = nullptr;
    std::uint64_t serial_ = 0;
};

}  // namespace ms
