#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace ms {

class AudioClip;
class AudioSource;

// The mixer's volume controls: everything, the music, the effects (every sound that is not music).
enum class AudioBus { Master, Music, Effects };

// How a voice starts out.
struct VoiceSettings {
    float volume = 1.0f;  // 0..1, already including any one-shot scale
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    AudioBus bus = AudioBus::Effects;
    bool spatial = false;  // placed in the world at `position`: quieter far off, panned to its side
    Vec3 position{};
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
    virtual void SetPitch(Voice, float) {}
    // Where a spatial voice is now.
    virtual void SetPosition(Voice, const Vec3&) {}
    // Where the ears are: the position and the right and forward axes of the active camera.
    virtual void SetListener(const Vec3&, const Vec3&, const Vec3&) {}
    // Bus volumes, 0..1 (a bad value counts as 1). Kept even by an output that plays nothing.
    virtual void SetVolume(AudioBus bus, float volume);
    float Volume(AudioBus bus) const { return busVolume_[static_cast<int>(bus)]; }

    // The output the current engine's sources use; a silent one unless another was installed in it.
    // An installed output must stay alive until it is replaced, SetCurrent(nullptr) going back to
    // the silent one.
    static AudioOutput& Current();
    static void SetCurrent(AudioOutput* output);

private:
    float busVolume_[3] = {1.0f, 1.0f, 1.0f};
};

}  // namespace ms
