#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioOutput.h"

namespace ms {

// Mixes any number of voices into stereo float frames. A voice plays its samples once (or loops)
// at its pitch, at its volume unless muted, and is dropped when a non-looping one runs out. Voices
// on the music bus are mixed apart and ducked while the effects are loud; a spatial voice is
// quieter the farther it is from the listener and panned (equal power) by its side of the
// listener, a little quieter behind. Not thread-safe: the device output locks around it. Mixing
// allocates nothing.
class AudioMixer {
public:
    using Samples = std::shared_ptr<const std::vector<float>>;
    using Voice = AudioOutput::Voice;

    // Spatial voices are at full level within this distance and fade out towards the far one.
    static constexpr float kNearDistance = 4.0f;
    static constexpr float kFarDistance = 160.0f;
    // How deep the music goes under loud effects.
    static constexpr float kDuckDepth = 0.55f;

    AudioMixer();

    Voice Start(Samples samples, const VoiceSettings& settings);
    void Stop(Voice voice);
    void SetVolume(Voice voice, float volume);
    void SetMute(Voice voice, bool mute);
    void SetPaused(Voice voice, bool paused);
    void SetPitch(Voice voice, float pitch);
    void SetPosition(Voice voice, const Vec3& position);
    void SetListener(const Vec3& position, const Vec3& right, const Vec3& forward);
    void SetVolume(AudioBus bus, float volume);
    float Volume(AudioBus bus) const { return bus_[static_cast<int>(bus)]; }
    void SetMasterVolume(float volume) { SetVolume(AudioBus::Master, volume); }
    void SetMasterMute(bool mute) { masterMute_ = mute; }
    float MasterVolume() const { return Volume(AudioBus::Master); }
    bool MasterMute() const { return masterMute_; }
    // 1 when the music plays at its bus volume, less while effects duck it.
    float MusicDuck() const { return duck_; }

    // Writes `frames` stereo frames (interleaved left, right), clipped to -1..1.
    void Mix(float* out, int frames);
    std::size_t VoiceCount() const { return voices_.size(); }
    bool Playing(Voice voice) const;

private:
    static constexpr int kChunk = 256;  // frames mixed at a time: gains move smoothly from one to the next

    struct Playback {
        Voice id;
        Samples samples;
        double position = 0.0;
        float rate = 1.0f;
        float volume = 1.0f;
        bool loop = false;
        bool mute = false;
        bool paused = false;
        AudioBus bus = AudioBus::Effects;
        bool spatial = false;
        Vec3 where{};
        float left = -1.0f, right = -1.0f;  // the gains of the last chunk; below 0 before the first
    };
    Playback* Find(Voice voice);
    void Gains(const Playback& p, float& left, float& right) const;
    void MixChunk(float* out, int frames);

    std::vector<Playback> voices_;
    Voice next_ = AudioOutput::kNoVoice;
    float bus_[3] = {1.0f, 1.0f, 1.0f};
    bool masterMute_ = false;
    Vec3 listener_{}, listenerRight_{1, 0, 0}, listenerForward_{0, 0, 1};
    float loudness_ = 0.0f;  // of the effects, followed quickly up and slowly down
    float duck_ = 1.0f;
    std::array<float, 2 * kChunk> effects_{}, music_{};
};

}  // namespace ms
