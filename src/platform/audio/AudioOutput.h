#pragma once

#include <cstdint>

namespace ms {

class AudioClip;
class AudioSource;

// How a voice starts out.
struct VoiceSettings {
    float volume = 1.0f;  // 0..1, already including any one-shot scale
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
};

// Where sounds go. AudioSource keeps time itself (a clip plays for its length in unscaled time) and
// tells the output only when voices start, stop and change, so an output that makes no sound and one
// that plays through a device behave the same to the game.
class AudioOutput {
public:
    using Voice = std::uint32_t;  // 0 is never a voice
    static constexpr Voice kNoVoice = 0;

    virtual ~AudioOutput() = default;

    virtual Voice Start(const AudioSource& source, const AudioClip& clip, const VoiceSettings& settings) = 0;
    // Ending a voice that already ended (or never was) does nothing.
    virtual void Stop(Voice voice) = 0;
    virtual void SetVolume(Voice voice, float volume) = 0;
    virtual void SetMute(Voice voice, bool mute) = 0;
    virtual void SetPaused(Voice voice, bool paused) = 0;

    // The output the current engine's sources use; a silent one unless another was installed in it.
    // An installed output must stay alive until it is replaced, SetCurrent(nullptr) going back to
    // the silent one.
    static AudioOutput& Current();
    static void SetCurrent(AudioOutput* output);
};

}  // namespace ms
