#pragma once

#include <vector>

#include "platform/audio/SoundDesign.h"

namespace ms {

// Renders sound and music descriptions to mono samples, once, when a clip is first needed. The
// output never goes past 0.98 in either direction: a louder design is scaled down as a whole.
// The same design renders the same samples on every run (its noise has a fixed seed).
class Synth {
public:
    static constexpr float kPeak = 0.98f;

    static std::vector<float> Render(const SoundDesign& sound, int sampleRate);
    // Exactly the piece's length; sounds that ring past its end are folded into its start, so that
    // played as a loop it has no seam.
    static std::vector<float> Render(const MusicDesign& music, int sampleRate);
};

}  // namespace ms
