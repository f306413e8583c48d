/*
 * Connects the game's audio calls to an SDL device whose own thread pulls sound from a shared
 * mixer. Start fetches or makes a clip's samples and hands them to the mixer, the other calls
 * adjust voices there, and Callback mixes the next block whenever SDL asks. Both sides touch
 * mixer_, so calls from the game hold a DeviceLock while using it. The sample cache stays outside
 * that lock because the callback never reads it.
 */
#include "platform/audio/SdlAudioOutput.h"

#include "platform/core/Log.h"
#include "platform/audio/ClipSamples.h"

namespace ms {
namespace {
// Holds the audio thread off the mixer for one call.
class DeviceLock {
public:
    // SDL does not run the callback while this lock is held, so long work under it would leave
    // gaps in the sound.
    explicit DeviceLock(SDL_AudioDeviceID d) : device_(d) { SDL_LockAudioDevice(device_); }
    ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};
}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(const std::string& dataDir, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = ClipSamples::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioOutput::Callback;
    // The output is made first so the callback has somewhere to go; the device starts paused.
    std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput(dataDir, 0, want.freq, ""));
    // SDL keeps this raw pointer for the callback, so the object must stay at this address until
    // the device is closed.
    want.userdata = out.get();
    SDL_AudioSpec got{};
    // No format changes are allowed, so SDL converts for the hardware and the callback can count
    // on stereo floats at the requested rate.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (device == 0) {
        error = std::string("no audio device: ") + SDL_GetError();
        // The output still has device 0 here, so its destructor skips the clean-up and the
        // subsystem has to be released by hand.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    out->device_ = device;
    const char* driver = SDL_GetCurrentAudioDriver();
    out->driver_ = driver ? driver : "";
    // Comes last, so the callback first runs on a fully set up object.
    SDL_PauseAudioDevice(device, 0);
    return out;
}

SdlAudioOutput::SdlAudioOutput(std::string dataDir, SDL_AudioDeviceID device, int sampleRate, std::string driver)
    : dataDir_(std::move(dataDir)), device_(device), sampleRate_(sampleRate), driver_(std::move(driver)) {}

SdlAudioOutput::~SdlAudioOutput() {
    // Steps down as the current output first, so that it no longer points at an object being
    // destroyed.
    if (&AudioOutput::Current() == this) AudioOutput::SetCurrent(nullptr);
    if (device_ != 0) {
        // Closing stops the callback before mixer_ is destroyed along with the other members.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioOutput::Callback(void* self, Uint8* stream, int bytes) {
    // A frame is two floats, so 8192 bytes make 1024 frames.
    static_cast<SdlAudioOutput*>(self)->mixer_.Mix(reinterpret_cast<float*>(stream),
                                                   bytes / static_cast<int>(2 * sizeof(float)));
}

AudioMixer::Samples SdlAudioOutput::SamplesFor(const AudioClip& clip) {
    // The key is the clip's address, not its content: a clip changed after its first use keeps the
    // samples made then.
    auto it = clips_.find(&clip);
    if (it != clips_.end()) return it->second;
    std::string error;
    auto samples = std::make_shared<const std::vector<float>>(ClipSamples::Make(clip, dataDir_, sampleRate_, error));
    if (!error.empty()) Log::Write(error);
    // A fallback sound is kept too, so a file that cannot be read is tried and logged once per
    // clip.
    clips_.emplace(&clip, samples);
    return samples;
}

AudioOutput::Voice SdlAudioOutput::Start(const AudioSource&, const AudioClip& clip, const VoiceSettings& settings) {
    AudioMixer::Samples samples = SamplesFor(clip);  // made outside the lock: generating takes a while
    DeviceLock lock(device_);
    return mixer_.Start(std::move(samples), settings);
}

void SdlAudioOutput::Stop(Voice voice) {
    DeviceLock lock(device_);
    mixer_.Stop(voice);
}

void SdlAudioOutput::SetVolume(Voice voice, float volume) {
    DeviceLock lock(device_);
    mixer_.SetVolume(voice, volume);
}

void SdlAudioOutput::SetMute(Voice voice, bool mute) {
    DeviceLock lock(device_);
    mixer_.SetMute(voice, mute);
}

void SdlAudioOutput::SetPaused(Voice voice, bool paused) {
    DeviceLock lock(device_);
    mixer_.SetPaused(voice, paused);
}

void SdlAudioOutput::SetPitch(Voice voice, float pitch) {
    DeviceLock lock(device_);
    mixer_.SetPitch(voice, pitch);
}

void SdlAudioOutput::SetPosition(Voice voice, const Vec3& position) {
    DeviceLock lock(device_);
    mixer_.SetPosition(voice, position);
}

void SdlAudioOutput::SetListener(const Vec3& position, const Vec3& right, const Vec3& forward) {
    DeviceLock lock(device_);
    mixer_.SetListener(position, right, forward);
}

void SdlAudioOutput::SetVolume(AudioBus bus, float volume) {
    AudioOutput::SetVolume(bus, volume);
    DeviceLock lock(device_);
    // Passes on what the base class now reports for the bus, not the raw argument, so the two
    // agree.
    mixer_.SetVolume(bus, Volume(bus));
}

void SdlAudioOutput::SetMasterVolume(float volume) { SetVolume(AudioBus::Master, volume); }

void SdlAudioOutput::SetMasterMute(bool mute) {
    DeviceLock lock(device_);
    mixer_.SetMasterMute(mute);
}

std::size_t SdlAudioOutput::PlayingVoices() const {
    DeviceLock lock(device_);
    return mixer_.VoiceCount();
}

}  // namespace ms
