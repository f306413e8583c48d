#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/core/AssetTypes.h"
#include "platform/core/Component.h"

namespace ms {

// Plays sounds through the current AudioOutput. A clip plays for its length (divided by the pitch)
// in unscaled time, so a paused game (time scale 0) does not hold sounds; a looping clip plays until
// stopped. Muting keeps a sound playing, silently. `isPlaying` is true while the clip or any one-shot
// plays and nothing is paused; `time` is the position in the clip. A `spatial` source sounds from
// where its object is (nearer is louder, left is left); music clips play on the music bus. Pitch
// and volume may change while a clip plays (an engine's note follows its speed).
class AudioSource : public Component {
    MS_COMPONENT(AudioSource, Component)
public:
    static void Bind(TypeBuilder<AudioSource>& t);

    ~AudioSource() override;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Plays `clip` from the start (restarting it if it plays). A disabled source, or one without a
    // clip, does not play and says so in the log.
    void Play();
    // Plays `shot` once over whatever plays, without changing `clip`; `volumeScale` multiplies the
    // volume for this shot.
    void PlayOneShot(const AudioClip* shot, float volumeScale = 1.0f);
    // Ends the clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    bool IsPaused() const { return paused_; }

    AssetRef<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;
    bool spatial = false;
    // Sounds that do not loop play to their end when the object is disabled or goes (a round's
    // shot outlives the round that hits at once).
    bool letFinish = false;
    bool isPlaying = false;
    float time = 0.0f;

private:
    struct Shot {
        AudioOutput::Voice voice = AudioOutput::kNoVoice;
        const AudioClip* clip = nullptr;
        float time = 0.0f;
        float volumeScale = 1.0f;
        std::int64_t startFrame = 0;
    };

    bool CanPlay(const char* call) const;
    float Volume01() const;
    float Rate() const;
    VoiceSettings Settings(const AudioClip& clip, float volumeScale, bool looping) const;
    void StopShots();
    void Release();
    void RefreshState() { isPlaying = !paused_ && (mainVoice_ != AudioOutput::kNoVoice || !shots_.empty()); }
    void PushChanges();

    AudioOutput::Voice mainVoice_ = AudioOutput::kNoVoice;
    const AudioClip* mainClip_ = nullptr;  // what plays, even if `clip` is changed meanwhile
    std::int64_t mainStartFrame_ = 0;
    std::vector<Shot> shots_;
    bool paused_ = false;
    float pushedVolume_ = 1.0f;
    float pushedPitch_ = 1.0f;
    bool pushedMute_ = false;
    Vec3 pushedPosition_{};
};

}  // namespace ms
