#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioMixer.h"

namespace ms {

// Plays sources through the SDL audio device: many voices at once, each with its volume, mute,
// pause and loop, under a master volume and mute. Clip samples are made once per clip (generated
// or read from a WAV under the data folder) and kept.
class SdlAudioOutput : public AudioOutput {
public:
    // Null, with the reason, when there is no audio device.
    static std::unique_ptr<SdlAudioOutput> Open(const std::string& dataDir, std::string& error);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    Voice Start(const AudioSource& source, const AudioClip& clip, const VoiceSettings& settings) override;
    void Stop(Voice voice) override;
    void SetVolume(Voice voice, float volume) override;
    void SetMute(Voice voice, bool mute) override;
    void SetPaused(Voice voice, bool paused) override;
    void SetPitch(Voice voice, float pitch) override;
    void SetPosition(Voice voice, const Vec3& position) override;
    void SetListener(const Vec3& position, const Vec3& right, const Vec3& forward) override;
    void SetVolume(AudioBus bus, float volume) override;

    void SetMasterVolume(float volume);
    void SetMasterMute(bool mute);
    std::size_t PlayingVoices() const;
    const std::string& DriverName() const { return driver_; }

private:
    SdlAudioOutput(std::string dataDir, SDL_AudioDeviceID device, int sampleRate, std::string driver);
    static void Callback(void* self, Uint8* stream, int bytes);
    AudioMixer::Samples SamplesFor(const AudioClip& clip);

    std::string dataDir_;
    SDL_AudioDeviceID device_;
    int sampleRate_;
    std::string driver_;
    AudioMixer mixer_;  // touched by the audio thread: lock the device around it
    std::map<const AudioClip*, AudioMixer::Samples> clips_;
};

}  // namespace ms
