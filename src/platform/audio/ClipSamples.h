#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/AssetTypes.h"

namespace ms {

// Mono float samples (-1..1) for AudioClip assets: the WAV file under the data folder, or the
// generated sound named by `synth` ("beep", "noise", "explosion", "step", "shot", "chirp") of the
// clip's length and pitch, or the clip's sound or music design rendered by the synthesiser.
class ClipSamples {
public:
    static constexpr int kSampleRate = 44100;

    // An unknown synth gives a beep; bad lengths and pitches are held to 0.01..60 s and 1..20000 Hz.
    static std::vector<float> Generate(const AudioClip& clip, int sampleRate = kSampleRate);
    // Sound files are at most this big, so that one cannot take the memory of the game.
    static constexpr std::uintmax_t kMaxWavBytes = 64u << 20;

    // Decodes a WAV file of at most kMaxWavBytes to mono at `sampleRate`; empty with a reason on
    // failure.
    static std::vector<float> LoadWav(const std::string& path, int sampleRate, std::string& error);
    // The file when there is one (falling back to the generated sound, with a reason, when it
    // cannot be read), else the generated sound.
    static std::vector<float> Make(const AudioClip& clip, const std::string& dataDir, int sampleRate,
                                   std::string& error);
};

}  // namespace ms
