#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace ms {
namespace {
float Volume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }
}  // namespace

AudioMixer::Voice AudioMixer::Start(Samples samples, const VoiceSettings& settings) {
    if (++next_ == AudioOutput::kNoVoice) ++next_;
    if (!samples || samples->empty()) return next_;  // a voice with nothing to play ends at once
    Playback p{next_, std::move(samples)};
    p.rate = std::isfinite(settings.pitch) ? std::clamp(std::fabs(settings.pitch), 0.05f, 8.0f) : 1.0f;
    p.volume = Volume(settings.volume);
    p.loop = settings.loop;
    p.mute = settings.mute;
    voices_.push_back(std::move(p));
    return next_;
}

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
    if (Playback* p = Find(voice)) p->volume = Volume(volume);
}

void AudioMixer::SetMute(Voice voice, bool mute) {
    if (Playback* p = Find(voice)) p->mute = mute;
}

void AudioMixer::SetPaused(Voice voice, bool paused) {
    if (Playback* p = Find(voice)) p->paused = paused;
}

void AudioMixer::SetMasterVolume(float volume) { masterVolume_ = Volume(volume); }

void AudioMixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<std::size_t>(std::max(frames, 0)) * 2, 0.0f);
    const float master = masterMute_ ? 0.0f : masterVolume_;
    for (Playback& p : voices_) {
        if (p.paused) continue;
        const std::vector<float>& s = *p.samples;
        const double length = static_cast<double>(s.size());
        const float gain = p.mute ? 0.0f : p.volume * master;  // a muted voice still moves on
        for (int i = 0; i < frames; ++i) {
            if (p.position >= length) {
                if (!p.loop) break;
                p.position = std::fmod(p.position, length);
            }
            const std::size_t a = static_cast<std::size_t>(p.position);
            const std::size_t b = a + 1 < s.size() ? a + 1 : (p.loop ? 0 : a);
            const float f = static_cast<float>(p.position - static_cast<double>(a));
            const float v = (s[a] + (s[b] - s[a]) * f) * gain;
            out[2 * i] += v;
            out[2 * i + 1] += v;
            p.position += p.rate;
        }
    }
    std::erase_if(voices_, [](const Playback& p) { return !p.loop && p.position >= static_cast<double>(p.samples->size()); });
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace ms
