#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioOutput.h"

namespace ms {

// Mixes any number of voices into stereo float frames. A voice plays its samples once (or loops)
// at its pitch, at its volume unless muted, and is dropped when a non-looping one runs out. Not
// thread-safe: the device output locks around it.
class AudioMixer {
public:
    using Samples = std::shared_ptr<const std::vector<float>>;
    using Voice = AudioOutput::Voice;

    Voice Start(Samples samples, const VoiceSettings& settings);
    void Stop(Voice voice);
    void SetVolume(Voice voice, float volume);
    void SetMute(Voice voice, bool mute);
    void SetPaused(Voice voice, bool paused);
    void SetMasterVolume(float volume);
    void SetMasterMute(bool mute) { masterMute_ = mute; }
    float MasterVolume() const { return masterVolume_; }
    bool MasterMute() const { return masterMute_; }

    // Writes `frames` stereo frames (interleaved left, right), clipped to -1..1.
    void Mix(float* out, int frames);
    std::size_t VoiceCount() const { return voices_.size(); }
    bool Playing(Voice voice) const;

private:
    struct Playback {
        Voice id;
        Samples samples;
        double position = 0.0;
        float rate = 1.0f;
        float volume = 1.0f;
        bool loop = false;
        bool mute = false;
        bool paused = false;
    };
    Playback* Find(Voice voice);

    std::vector<Playback> voices_;
    Voice next_ = AudioOutput::kNoVoice;
    float masterVolume_ = 1.0f;
    bool masterMute_ = false;
};

}  // namespace ms
