/*
 * Turns sound and music descriptions into buffers of float samples. Both Render overloads size the
 * buffer first, let AddPart mix one part after another into it by addition, and call Limit last,
 * when the true peak is known. The noise seed advances by a fixed step for each part added, so the
 * order of parts decides which noise each one gets. A sound's parts carry their own pitch, while a
 * music part's pitch multiplies the note's frequency.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/Math.h"

namespace ms {
namespace {

// Xorshift generator giving values from -1 to 1. A zero state would stay zero for good, so the
// seed must be nonzero.
struct Noise {
    std::uint32_t state;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// Takes the edge off a square or saw's jump, so high notes do not alias into hiss.
float PolyBlep(float t, float dt) {
    // t is the phase, 0 to 1, and dt the phase step of one sample. Only the samples within one
    // step of the jump are corrected: at t = 0 the result is -1, which lifts a saw's -1 to 0, the
    // middle of its jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

float Envelope(const SynthPart& p, float length, float t) {
    // Level before release: a straight rise to 1, then a squared fall to sustain. With no attack
    // the first branch is not taken, so nothing divides by zero.
    auto held = [&](float at) {
        if (at < p.attack) return at / p.attack;
        const float x = p.decay > 0.0f ? std::min((at - p.attack) / p.decay, 1.0f) : 1.0f;
        return p.sustain + (1.0f - p.sustain) * (1.0f - x) * (1.0f - x);
    };
    const float releaseAt = std::max(0.0f, length - p.release);
    if (t < releaseAt) return held(t);
    // Release starts from the level held at releaseAt, so there is no jump. With length 1, release
    // 0.4 and a settled sustain of 0.5, it starts at 0.6; at 0.8 y is 0.5 and the level 0.5 * 0.25
    // = 0.125.
    const float y = p.release > 0.0f ? std::min((t - releaseAt) / p.release, 1.0f) : 1.0f;
    return held(releaseAt) * (1.0f - y) * (1.0f - y);
}

// One-pole filter coefficient for a cutoff.
float Coefficient(float hz, float sampleRate) {
    return 1.0f - std::exp(-2.0f * kPi * std::min(hz, sampleRate * 0.45f) / sampleRate);
}

// Adds one part, `length` seconds long at `baseHz` times its pitch, into `out` from `offset`; with
// `wrap` what runs past the end continues at the start.
void AddPart(const SynthPart& p, float baseHz, float length, float gain, std::uint32_t seed, int sampleRate,
             std::vector<float>& out, std::size_t offset, bool wrap) {
    const float sr = static_cast<float>(sampleRate);
    const std::size_t n = static_cast<std::size_t>(std::max(1.0f, length * sr));
    const float startHz = p.pitch * baseHz;
    // Pitch glides by equal ratios: from 400 to a sweep of 100 the ratio is 0.25, and halfway the
    // factor is 0.5, giving 200.
    const float ratio = p.sweep > 0.0f ? p.sweep / p.pitch : 1.0f;
    const float drive = 1.0f + p.drive;
    // Scales the tanh curve so that an input of 1 still comes out as 1.
    const float driveNorm = 1.0f / std::tanh(drive);
    Noise noise{seed | 1u};
    float phase = 0.0f, low1 = 0.0f, low2 = 0.0f, highLow = 0.0f;
    const float highK = p.highpass > 0.0f ? Coefficient(p.highpass, sr) : 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = offset + i;
        if (at >= out.size() && !wrap) break;
        const float t = static_cast<float>(i) / sr;
        const float u = static_cast<float>(i) / static_cast<float>(n);
        float hz = startHz * (ratio != 1.0f ? std::pow(ratio, u) : 1.0f);
        // Vibrato depth is in semitones, 12 to the octave.
        if (p.vibrato > 0.0f) hz *= std::exp2(p.vibrato * std::sin(2.0f * kPi * p.vibratoRate * t) / 12.0f);
        const float dt = std::min(hz / sr, 0.5f);
        float v = 0.0f;
        switch (p.wave) {
        case SynthPart::Wave::Sine: v = std::sin(2.0f * kPi * phase); break;
        case SynthPart::Wave::Square: {
            v = phase < 0.5f ? 1.0f : -1.0f;
            v += PolyBlep(phase, dt);
            // A square also jumps at half phase, so the same correction is applied there, shifted
            // by half a cycle and with the opposite sign.
            float shifted = phase + 0.5f;
            shifted -= std::floor(shifted);
            v -= PolyBlep(shifted, dt);
            v *= 0.7f;  // as loud to the ear as the other waves
            break;
        }
        case SynthPart::Wave::Saw: v = 2.0f * phase - 1.0f - PolyBlep(phase, dt); break;
        case SynthPart::Wave::Triangle: v = 1.0f - 4.0f * std::fabs(phase - 0.5f); break;
        case SynthPart::Wave::Noise: v = noise.Next(); break;
        }
        // Phase is accumulated, not computed from t, so sweep and vibrato change the frequency
        // without breaking the waveform.
        phase += dt;
        phase -= std::floor(phase);
        if (p.lowpass > 0.0f) {
            const float cut = p.lowpassEnd > 0.0f ? p.lowpass * std::pow(p.lowpassEnd / p.lowpass, u) : p.lowpass;
            const float k = Coefficient(cut, sr);
            // Two one-pole stages in series cut more steeply than one.
            low1 += (v - low1) * k;
            low2 += (low1 - low2) * k;
            v = low2;
        }
        if (highK > 0.0f) {
            // The high-pass is the signal minus its own low-passed copy.
            highLow += (v - highLow) * highK;
            v -= highLow;
        }
        if (p.drive > 0.0f) v = std::tanh(v * drive) * driveNorm;
        out[at % out.size()] += v * Envelope(p, length, t) * gain * p.gain;
    }
}

// Only ever scales down: a peak of 1.96 halves every sample, while a quieter buffer stays as it
// is.
void Limit(std::vector<float>& out) {
    float peak = 0.0f;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    if (peak > Synth::kPeak) {
        const float k = Synth::kPeak / peak;
        for (float& s : out) s *= k;
    }
}

}  // namespace

float SoundDesign::Length() const {
    float end = 0.0f;
    for (const SynthPart& p : parts) end = std::max(end, p.start + p.length);
    // Repeats start `every` seconds apart: 3 repeats at 0.5 with a longest part of 0.2 give 1.2
    // seconds.
    return end + static_cast<float>(repeat - 1) * every;
}

int MusicDesign::TotalSteps() const {
    long long steps = 0;
    for (const Section& s : sections) steps += static_cast<long long>(s.steps) * s.repeat;
    return static_cast<int>(std::min<long long>(steps, 1 << 30));
}

std::vector<float> Synth::Render(const SoundDesign& sound, int sampleRate) {
    const float sr = static_cast<float>(sampleRate);
    // At least one sample, because offsets are taken modulo the buffer's size.
    std::vector<float> out(static_cast<std::size_t>(std::max(1.0f, std::ceil(sound.Length() * sr))), 0.0f);
    float gain = sound.gain;
    std::uint32_t seed = 0x9e3779b9u;
    for (int r = 0; r < sound.repeat; ++r, gain *= sound.repeatGain) {
        for (const SynthPart& p : sound.parts) {
            const float start = static_cast<float>(r) * sound.every + p.start;
            AddPart(p, 1.0f, p.length, gain, seed += 0x6d2b79f5u, sampleRate, out,
                    static_cast<std::size_t>(start * sr) % out.size(), sound.loop);
        }
    }
    // A part cut off by the sound's end would click; fade its last few samples.
    const std::size_t fade = sound.loop ? 0 : std::min<std::size_t>(64, out.size());
    // The last sample becomes 0 and the one before it 1/64 in a full fade. Looping sounds skip
    // this, as their tails wrap to the start.
    for (std::size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    Limit(out);
    return out;
}

std::vector<float> Synth::Render(const MusicDesign& music, int sampleRate) {
    // Kept fractional, and each note is placed from its step count, so rounding does not add up.
    // At 5512.5 samples per step, step 2 lands exactly on 11025.
    const double stepSamples = static_cast<double>(music.StepSeconds()) * sampleRate;
    const std::size_t total = static_cast<std::size_t>(std::max(1.0, std::round(music.TotalSteps() * stepSamples)));
    std::vector<float> out(total, 0.0f);
    const float stepSeconds = music.StepSeconds();
    std::uint32_t seed = 0x85ebca6bu;
    long long step = 0;  // from the piece's start
    for (const MusicDesign::Section& section : music.sections) {
        for (int r = 0; r < section.repeat; ++r, step += section.steps) {
            for (int index : section.patterns) {
                const MusicDesign::Pattern& pattern = music.patterns[static_cast<std::size_t>(index)];
                const MusicDesign::Instrument& inst = music.instruments[static_cast<std::size_t>(pattern.instrument)];
                const int size = static_cast<int>(pattern.steps.size());
                for (int s = 0; s < section.steps; ++s) {
                    // A pattern shorter than its section starts over: 4 steps play four times in a
                    // section of 16. It needs at least one step, since size is the divisor.
                    const MusicDesign::Step& note = pattern.steps[static_cast<std::size_t>(s % size)];
                    if (note.frequency <= 0.0f || note.length <= 0) continue;
                    const float held = static_cast<float>(note.length) * stepSeconds;
                    const float gain = music.gain * inst.gain * pattern.gain;
                    for (const SynthPart& p : inst.parts) {
                        // A part with its own length ignores how long the note is held. Otherwise
                        // release is added after the hold: held 0.5 with release 0.2 lasts 0.7 and
                        // starts to fade at 0.5.
                        const float length = p.length > 0.0f ? p.length : held + p.release;
                        const std::size_t at = static_cast<std::size_t>(std::llround((step + s) * stepSamples)) +
                                               static_cast<std::size_t>(p.start * static_cast<float>(sampleRate));
                        AddPart(p, note.frequency, length, gain, seed += 0x6d2b79f5u, sampleRate, out, at % total, true);
                    }
                }
            }
        }
    }
    Limit(out);
    return out;
}

}  // namespace ms
