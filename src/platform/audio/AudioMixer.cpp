/*
 * Turns a list of playing voices into clipped stereo frames, and keeps that list. Start adds a
 * playback and hands back its id; the setters look the id up and change the playback, doing
 * nothing when it is gone, and the next chunk picks the change up. Mix cuts a request into chunks:
 * each sums the voices into an effects and a music buffer, measures the effects to decide how far
 * the music ducks, and blends both into the output. Positions, gains and the duck level carry over
 * from chunk to chunk.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace ms {
namespace {
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }
// The sign of the pitch is dropped, so -2 plays forwards at 2, and the lower limit keeps a voice
// moving towards its end even at pitch 0.
float Rate(float pitch) { return std::isfinite(pitch) ? std::clamp(std::fabs(pitch), 0.05f, 8.0f) : 1.0f; }
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Effects louder than this (peak of a chunk) push the music down, fully at kDuckFull.
constexpr float kDuckFrom = 0.15f;
constexpr float kDuckFull = 0.6f;
}  // namespace

AudioMixer::AudioMixer() { voices_.reserve(256); }

AudioMixer::Voice AudioMixer::Start(Samples samples, const VoiceSettings& settings) {
    // The counter may wrap around, and kNoVoice must not be handed out as an id.
    if (++next_ == AudioOutput::kNoVoice) ++next_;
    if (!samples || samples->empty()) return next_;  // a voice with nothing to play ends at once
    Playback p{next_, std::move(samples)};
    p.rate = Rate(settings.pitch);
    p.volume = Clamp01(settings.volume);
    p.loop = settings.loop;
    p.mute = settings.mute;
    p.bus = settings.bus == AudioBus::Music ? AudioBus::Music : AudioBus::Effects;
    // A bad position would turn the gains into NaN, so such a voice plays unplaced instead.
    p.spatial = settings.spatial && Finite(settings.position);
    p.where = settings.position;
    voices_.push_back(std::move(p));
    return next_;
}

// The pointer holds only until voices_ next grows or shrinks.
AudioMixer::Playback* AudioMixer::Find(Voice voice) {
    for (Playback& p : voices_)
        if (p.id == voice) return &p;
    return nullptr;
}

bool AudioMixer::Playing(Voice voice) const {
    return std::any_of(voices_.begin(), voices_.end(), [voice](const Playback& p) { return p.id == voice; });
}

void AudioMixer::Stop(Voice voice) {
    std::erase_if(voices_, [voice](const Playback& p) { return p.id == voice; });
}

void AudioMixer::SetVolume(Voice voice, float volume) {
    if (Playback* p = Find(voice)) p->volume = Clamp01(volume);
}

void AudioMixer::SetMute(Voice voice, bool mute) {
    if (Playback* p = Find(voice)) p->mute = mute;
}

void AudioMixer::SetPaused(Voice voice, bool paused) {
    if (Playback* p = Find(voice)) p->paused = paused;
}

void AudioMixer::SetPitch(Voice voice, float pitch) {
    if (Playback* p = Find(voice)) p->rate = Rate(pitch);
}

void AudioMixer::SetPosition(Voice voice, const Vec3& position) {
    if (Playback* p = Find(voice); p && Finite(position)) p->where = position;
}

void AudioMixer::SetListener(const Vec3& position, const Vec3& right, const Vec3& forward) {
    if (!Finite(position) || !Finite(right) || !Finite(forward)) return;
    // An axis of almost no length has no direction to normalize; the previous listener is kept
    // whole.
    if (right.SqrLength() < 1e-8f || forward.SqrLength() < 1e-8f) return;
    listener_ = position;
    listenerRight_ = right.Normalized();
    listenerForward_ = forward.Normalized();
}

void AudioMixer::SetVolume(AudioBus bus, float volume) { bus_[static_cast<int>(bus)] = Clamp01(volume); }

void AudioMixer::Gains(const Playback& p, float& left, float& right) const {
    const float level = p.mute ? 0.0f : p.volume;
    if (!p.spatial) {
        left = right = level;
        return;
    }
    const Vec3 offset = p.where - listener_;
    const float distance = offset.Length();
    float side = 0.0f, front = 1.0f;
    // At the listener itself the offset has no direction: the sound stays centred and counts as in
    // front, and nothing is divided by zero.
    if (distance > 1e-3f) {
        side = std::clamp(Dot(offset, listenerRight_) / distance, -1.0f, 1.0f);
        front = std::clamp(Dot(offset, listenerForward_) / distance, -1.0f, 1.0f);
    }
    // Inverse distance past the near range, then a fade to nothing at the far one.
    float gain = kNearDistance / std::max(distance, kNearDistance);
    // The fade covers the last quarter of the range: 1 up to 120, 0.5 at 140, 0 from 160 on.
    gain *= std::clamp((kFarDistance - distance) / (0.25f * kFarDistance), 0.0f, 1.0f);
    gain *= 0.8f + 0.1f * (front + 1.0f);
    // Equal power: left² + right² stays 2, so a sound straight ahead is as loud as an unplaced one.
    const float angle = (side + 1.0f) * 0.25f * 3.14159265f;
    // Straight ahead, side 0 gives a quarter of pi and both gains are level * gain; fully right,
    // left is 0 and right about 1.41 times that. The max removes a tiny negative cosine from
    // rounding.
    left = std::max(0.0f, level * gain * std::sqrt(2.0f) * std::cos(angle));
    right = std::max(0.0f, level * gain * std::sqrt(2.0f) * std::sin(angle));
}

// `frames` must be 1 to kChunk: the buffers hold no more, and the ramps divide by it.
void AudioMixer::MixChunk(float* out, int frames) {
    const std::size_t n = static_cast<std::size_t>(frames) * 2;
    std::fill(effects_.begin(), effects_.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    std::fill(music_.begin(), music_.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    for (Playback& p : voices_) {
        if (p.paused) continue;
        float left, right;
        Gains(p, left, right);
        // A placed voice ramps from the last chunk's gains, so moving and turning do not click.
        if (p.left < 0.0f || !p.spatial) p.left = left, p.right = right;
        const float dl = (left - p.left) / static_cast<float>(frames), dr = (right - p.right) / static_cast<float>(frames);
        float* bus = p.bus == AudioBus::Music ? music_.data() : effects_.data();
        const std::vector<float>& s = *p.samples;
        const double length = static_cast<double>(s.size());
        for (int i = 0; i < frames; ++i) {
            if (p.position >= length) {
                if (!p.loop) break;
                // Keeping the remainder holds the loop in time: with 100 samples, position 100.5
                // goes on at 0.5. Start lets no empty samples in, so the length is above 0.
                p.position = std::fmod(p.position, length);
            }
            const std::size_t a = static_cast<std::size_t>(p.position);
            // The last sample blends into the first when looping, else into itself, so the read
            // stays inside the samples.
            const std::size_t b = a + 1 < s.size() ? a + 1 : (p.loop ? 0 : a);
            const float f = static_cast<float>(p.position - static_cast<double>(a));
            const float v = s[a] + (s[b] - s[a]) * f;
            const float k = static_cast<float>(i);
            bus[2 * i] += v * (p.left + dl * k);
            bus[2 * i + 1] += v * (p.right + dr * k);
            p.position += p.rate;
        }
        p.left = left;
        p.right = right;
    }
    const float effectsVolume = bus_[static_cast<int>(AudioBus::Effects)];
    float peak = 0.0f;
    // The peak is taken after the effects bus volume but before master, so turning the effects
    // down also eases the ducking, while master changes nothing.
    for (std::size_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(effects_[i]) * effectsVolume);
    // Up at once, down over about half a second.
    const float fall = std::exp(-static_cast<float>(frames) / (0.5f * 44100.0f));
    loudness_ = std::max(peak, loudness_ * fall);
    // A loudness of 0.375 is halfway between the two limits, so the music heads for 1 - 0.55 * 0.5
    // = 0.725.
    const float target = 1.0f - kDuckDepth * std::clamp((loudness_ - kDuckFrom) / (kDuckFull - kDuckFrom), 0.0f, 1.0f);
    const float master = masterMute_ ? 0.0f : bus_[static_cast<int>(AudioBus::Master)];
    const float musicVolume = bus_[static_cast<int>(AudioBus::Music)];
    const float step = (target - duck_) / static_cast<float>(frames);
    for (int i = 0; i < frames; ++i) {
        const float duck = duck_ + step * static_cast<float>(i);
        for (int c = 0; c < 2; ++c) {
            const std::size_t j = static_cast<std::size_t>(2 * i + c);
            out[j] = std::clamp(master * (effects_[j] * effectsVolume + music_[j] * musicVolume * duck), -1.0f, 1.0f);
        }
    }
    duck_ = target;
}

// 600 frames are mixed as 256, 256 and 88. Voices that ran out are dropped only after the last
// chunk; until then they add nothing.
void AudioMixer::Mix(float* out, int frames) {
    for (int done = 0; done < frames; done += kChunk) MixChunk(out + 2 * done, std::min(kChunk, frames - done));
    std::erase_if(voices_, [](const Playback& p) { return !p.loop && p.position >= static_cast<double>(p.samples->size()); });
}

}  // namespace ms
