/*
 * Turns play, pause and stop calls on a component into voices of the current AudioOutput, and
 * times those voices itself. Play holds one main voice and PlayOneShot adds to a list of shots;
 * both start from settings made out of the public fields. Update passes changed fields on to the
 * live voices, advances the clocks unless paused, and stops what has reached its clip's length.
 * One pause flag covers the main voice and the shots together, and RefreshState derives isPlaying
 * from that flag and the voices still held.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Bind.h"
#include "platform/core/Diagnostic.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace ms {
namespace {
// Float time summed frame by frame lands a hair off the clip's length; this much counts as there.
constexpr float kEndSlack = 1e-4f;

// Moves smaller than this are not passed on to the mixer.
constexpr float kMoveSlack = 0.01f;

// Bad lengths in data count as an instant sound.
float ClipLength(const AudioClip& c) { return std::isfinite(c.length) && c.length > 0.0f ? c.length : 0.0f; }

// Without an engine the frame number stays 0.
std::int64_t FrameNow() { return Engine::HasCurrent() ? Time::frameCount() : 0; }
}  // namespace

void AudioSource::Bind(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
     .Field("volume", &AudioSource::volume)
     .Field("pitch", &AudioSource::pitch)
     .Field("loop", &AudioSource::loop)
     .Field("mute", &AudioSource::mute)
     .Field("playOnAwake", &AudioSource::playOnAwake)
     .Field("spatial", &AudioSource::spatial)
     .Field("letFinish", &AudioSource::letFinish)
     .State("isPlaying", &AudioSource::isPlaying)
     .State("time", &AudioSource::time)
     .Method("Play", &AudioSource::Play)
     .Method("Stop", &AudioSource::Stop)
     .Method("Pause", &AudioSource::Pause)
     .Method("UnPause", &AudioSource::UnPause);
}

AudioSource::~AudioSource() {
    // Normally ended by the disable hook already; this covers removal without one.
    if (letFinish) Release();
    if (mainVoice_ != AudioOutput::kNoVoice) AudioOutput::Current().Stop(mainVoice_);
    for (const Shot& s : shots_) AudioOutput::Current().Stop(s.voice);
}

// Release has to come first: Stop ends whatever voices are still held, so only those already
// forgotten play on.
void AudioSource::OnDisable() {
    if (letFinish) Release();
    Stop();
}

void AudioSource::Release() {
    // Forgotten voices end by themselves in the output; a paused or looping one would not.
    if (paused_) return;
    // A looping main voice stays held, so that the caller's stop still reaches it. Shots are
    // started without looping and can all be let go.
    if (mainVoice_ != AudioOutput::kNoVoice && !loop) {
        mainVoice_ = AudioOutput::kNoVoice;
        mainClip_ = nullptr;
    }
    shots_.clear();
    RefreshState();
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

bool AudioSource::CanPlay(const char* call) const {
    MS_FAIL_COND_V(!IsActiveAndEnabled(), false,
                   "AudioSource." + std::string(call) + " on '" + gameObject().name() + "'",
                   "the source is disabled or inactive and cannot play");
    return true;
}

float AudioSource::Volume01() const { return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f; }

float AudioSource::Rate() const { return std::isfinite(pitch) ? std::fabs(pitch) : 1.0f; }

VoiceSettings AudioSource::Settings(const AudioClip& clip, float volumeScale, bool looping) const {
    // The pitch keeps its sign here, while the clock in Update uses its size from Rate. A shot
    // scale above 1 can take the volume past 1.
    VoiceSettings v{Volume01() * volumeScale, std::isfinite(pitch) ? pitch : 1.0f, looping, mute};
    v.bus = clip.music ? AudioBus::Music : AudioBus::Effects;
    v.spatial = spatial;
    v.position = transform().position();
    return v;
}

void AudioSource::Play() {
    if (!CanPlay("Play")) return;
    MS_FAIL_COND(!clip, "AudioSource.Play on '" + gameObject().name() + "'", "no clip to play");
    AudioOutput& out = AudioOutput::Current();
    if (mainVoice_ != AudioOutput::kNoVoice) out.Stop(mainVoice_);
    // The pause flag is shared, so clearing it for the clip must also resume the shots, or they
    // would stay silent while their clocks ran.
    if (paused_) {
        for (const Shot& s : shots_) out.SetPaused(s.voice, false);
        paused_ = false;
    }
    mainClip_ = clip.Get();
    mainVoice_ = out.Start(*this, *mainClip_, Settings(*mainClip_, 1.0f, loop));
    mainStartFrame_ = FrameNow();
    time = 0.0f;
    pushedVolume_ = volume;
    pushedPitch_ = pitch;
    pushedMute_ = mute;
    pushedPosition_ = transform().position();
    RefreshState();
}

void AudioSource::PlayOneShot(const AudioClip* shot, float volumeScale) {
    if (!CanPlay("PlayOneShot")) return;
    MS_FAIL_COND(!shot, "AudioSource.PlayOneShot on '" + gameObject().name() + "'", "no clip given");
    // A negative scale gives a silent shot; one that is not finite counts as 1.
    const float scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 1.0f;
    Shot s;
    // Only the first live voice sets this. With others playing, a reset here could hide a move
    // they have not been told about yet.
    if (mainVoice_ == AudioOutput::kNoVoice && shots_.empty()) pushedPosition_ = transform().position();
    s.voice = AudioOutput::Current().Start(*this, *shot, Settings(*shot, scale, false));
    s.clip = shot;
    s.volumeScale = scale;
    s.startFrame = FrameNow();
    // A shot started during a pause is held with the rest until UnPause or Play.
    if (paused_) AudioOutput::Current().SetPaused(s.voice, true);
    shots_.push_back(s);
    RefreshState();
}

void AudioSource::StopShots() {
    for (const Shot& s : shots_) AudioOutput::Current().Stop(s.voice);
    shots_.clear();
}

void AudioSource::Stop() {
    if (mainVoice_ != AudioOutput::kNoVoice) AudioOutput::Current().Stop(mainVoice_);
    mainVoice_ = AudioOutput::kNoVoice;
    mainClip_ = nullptr;
    StopShots();
    time = 0.0f;
    paused_ = false;
    RefreshState();
}

void AudioSource::Pause() {
    // With nothing playing the flag stays clear, so a sound started later is not held by an
    // earlier Pause.
    if (paused_ || (mainVoice_ == AudioOutput::kNoVoice && shots_.empty())) return;
    paused_ = true;
    AudioOutput& out = AudioOutput::Current();
    if (mainVoice_ != AudioOutput::kNoVoice) out.SetPaused(mainVoice_, true);
    for (const Shot& s : shots_) out.SetPaused(s.voice, true);
    RefreshState();
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    AudioOutput& out = AudioOutput::Current();
    if (mainVoice_ != AudioOutput::kNoVoice) out.SetPaused(mainVoice_, false);
    for (const Shot& s : shots_) out.SetPaused(s.voice, false);
    RefreshState();
}

void AudioSource::PushChanges() {
    // Scene data and test scripts write volume and mute directly; pass changes on once a frame.
    AudioOutput& out = AudioOutput::Current();
    if (volume != pushedVolume_) {
        pushedVolume_ = volume;
        if (mainVoice_ != AudioOutput::kNoVoice) out.SetVolume(mainVoice_, Volume01());
        // Shots carry their own scale, which has to be multiplied in again or a volume change
        // would wipe it out.
        for (const Shot& s : shots_) out.SetVolume(s.voice, Volume01() * s.volumeScale);
    }
    if (mute != pushedMute_) {
        pushedMute_ = mute;
        if (mainVoice_ != AudioOutput::kNoVoice) out.SetMute(mainVoice_, mute);
        for (const Shot& s : shots_) out.SetMute(s.voice, mute);
    }
    if (pitch != pushedPitch_) {
        pushedPitch_ = pitch;
        const float p = std::isfinite(pitch) ? pitch : 1.0f;
        if (mainVoice_ != AudioOutput::kNoVoice) out.SetPitch(mainVoice_, p);
        for (const Shot& s : shots_) out.SetPitch(s.voice, p);
    }
    if (spatial && (mainVoice_ != AudioOutput::kNoVoice || !shots_.empty())) {
        const Vec3 here = transform().position();
        // Compared with the last position sent, not that of the last frame, so slow movement adds
        // up: three steps of 0.004 make 0.012 and are passed on.
        if ((here - pushedPosition_).SqrLength() > kMoveSlack * kMoveSlack) {
            pushedPosition_ = here;
            if (mainVoice_ != AudioOutput::kNoVoice) out.SetPosition(mainVoice_, here);
            for (const Shot& s : shots_) out.SetPosition(s.voice, here);
        }
    }
}

void AudioSource::Update() {
    // Runs before the pause check, so changes made during a pause reach the held voices too.
    PushChanges();
    if (paused_) return;
    // A sound started this frame has had no time yet: it starts counting with the next frame.
    const std::int64_t frame = FrameNow();
    // Clocks count seconds of the clip, not of real time: at pitch 2, a frame of 0.02 s advances
    // them by 0.04.
    const float step = Time::unscaledDeltaTime() * Rate();
    AudioOutput& out = AudioOutput::Current();

    if (mainVoice_ != AudioOutput::kNoVoice && mainStartFrame_ != frame) {
        const float length = ClipLength(*mainClip_);
        time += step;
        // mainClip_ gives the length here, so assigning another `clip` meanwhile does not move the
        // end.
        if (time + kEndSlack >= length) {
            if (!loop) {
                out.Stop(mainVoice_);
                mainVoice_ = AudioOutput::kNoVoice;
                mainClip_ = nullptr;
                time = 0.0f;
            } else {
                // Takes off whole lengths, so a long frame may pass several loops: length 2 and
                // time 5 leave 1. Within the slack, 1.99995 counts as one full loop and the small
                // negative rest becomes 0. A clip without length stays at 0 rather than dividing
                // by it.
                time = length > 0.0f ? std::max(0.0f, time - length * std::floor((time + kEndSlack) / length)) : 0.0f;
            }
        }
    }
    for (Shot& s : shots_) {
        if (s.startFrame != frame) s.time += step;
    }
    // Stops the voice as it answers; remove_if asks once per shot, so no voice is stopped twice.
    // Even a shot without length lasts beyond the frame it started in.
    auto ended = [&](const Shot& s) {
        if (s.startFrame == frame || s.time + kEndSlack < ClipLength(*s.clip)) return false;
        out.Stop(s.voice);
        return true;
    };
    shots_.erase(std::remove_if(shots_.begin(), shots_.end(), ended), shots_.end());
    RefreshState();
}

}  // namespace ms
