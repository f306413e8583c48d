/*
 * Turns an AudioClip into mono float samples, either decoded from a WAV or computed. Make is the
 * joining point: it tries LoadWav when the clip names a file and falls through to Generate when
 * that yields nothing. Generate prefers a music design, then a sound design, and only then runs
 * its own per-sample loop for the named synth. No state outlives a call, so equal inputs to that
 * loop give equal samples.
 */
#include "platform/audio/ClipSamples.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "platform/audio/Synth.h"
#include "platform/core/Math.h"

namespace ms {
namespace {

// A fixed-seed noise source: the same clip sounds the same on every run.
struct Noise {
    // Must not be zero: the xor and shift steps would then return zero for ever.
    std::uint32_t state = 0x12345678u;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Dividing by 2^31 maps the 32-bit state to 0..2, and taking one away centres it on -1..1.
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// The finite test comes first because clamp would let a NaN through.
float Finite(float v, float lo, float hi, float fallback) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; }

}  // namespace

std::vector<float> ClipSamples::Generate(const AudioClip& clip, int sampleRate) {
    if (clip.music) return Synth::Render(*clip.music, sampleRate);
    if (clip.design) return Synth::Render(*clip.design, sampleRate);
    const float length = Finite(clip.length, 0.01f, 60.0f, 0.3f);
    const float pitch = Finite(clip.pitch, 1.0f, 20000.0f, 440.0f);
    // At least one sample, so the divisions by n below hold; 0.3 s at 44100 Hz gives about 13230.
    const int n = std::max(1, static_cast<int>(length * static_cast<float>(sampleRate)));
    std::vector<float> out(static_cast<std::size_t>(n));
    Noise noise;
    float phase = 0.0f, low = 0.0f;
    const float dt = 1.0f / static_cast<float>(sampleRate);
    const std::string& s = clip.synth;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);  // 0..1 through the clip
        float v;
        if (s == "noise") {
            v = noise.Next() * 0.5f;
        } else if (s == "explosion") {
            // Low-passed noise with a deep thump, decaying slowly.
            low += (noise.Next() - low) * 0.08f;
            // The thump falls to 0.4 of its pitch by the end, 100 Hz to 40 Hz. Since t is a
            // fraction of the clip, a longer clip decays more slowly in seconds.
            phase += pitch * (1.0f - 0.6f * t) * dt;
            v = (low * 1.6f + 0.6f * std::sin(2 * kPi * phase)) * std::exp(-4.0f * t);
        } else if (s == "step") {
            low += (noise.Next() - low) * 0.3f;
            phase += pitch * dt;
            v = (low + 0.5f * std::sin(2 * kPi * phase)) * std::exp(-18.0f * t);
        } else if (s == "shot") {
            phase += pitch * (1.0f - 0.7f * t) * dt;
            v = (0.6f * noise.Next() + 0.5f * std::sin(2 * kPi * phase)) * std::exp(-9.0f * t);
        } else if (s == "chirp") {
            phase += pitch * (1.0f + 2.0f * t) * dt;  // sweeps up two octaves' worth
            v = 0.5f * std::sin(2 * kPi * phase);
        } else {
            phase += pitch * dt;
            v = 0.5f * std::sin(2 * kPi * phase);
        }
        // Short ramps at both ends keep the clip from clicking.
        const float edge = std::min({1.0f, static_cast<float>(i) / 64.0f, static_cast<float>(n - 1 - i) / 64.0f});
        // The ramp climbs from 0 at the first sample to 1 at sample 64 and mirrors that at the
        // end. The clamp is needed because a mix such as 1.6 and 0.6 can pass full scale.
        out[static_cast<std::size_t>(i)] = std::clamp(v * edge, -1.0f, 1.0f);
        // Only the fraction of a cycle matters to the sine; dropping whole cycles keeps float
        // precision in long clips.
        phase -= std::floor(phase);
    }
    return out;
}

std::vector<float> ClipSamples::LoadWav(const std::string& path, int sampleRate, std::string& error) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // A failed size query is let through here, so that SDL_LoadWAV reports why the file cannot be
    // opened.
    if (!ec && size > kMaxWavBytes) {
        error = path + ": " + std::to_string(size >> 20) + " MB is more than a sound file may hold (" +
                std::to_string(kMaxWavBytes >> 20) + " MB)";
        return {};
    }
    SDL_AudioSpec wavFormat{};
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(path.c_str(), &wavFormat, &data, &bytes)) {
        error = path + ": " + SDL_GetError();
        return {};
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_F32SYS, 1, sampleRate) < 0) {
        error = path + ": cannot convert: " + SDL_GetError();
        SDL_FreeWAV(data);
        return {};
    }
    // SDL converts in place and may need len_mult times the source size while it works, so the
    // buffer is made that big beforehand.
    std::vector<Uint8> buffer(static_cast<std::size_t>(bytes) * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::copy(data, data + bytes, buffer.begin());
    SDL_FreeWAV(data);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        error = path + ": cannot convert: " + SDL_GetError();
        return {};
    }
    // len_cvt is set only by a conversion; without one the data already has the wanted format and
    // keeps its length.
    const int outBytes = cvt.needed ? cvt.len_cvt : cvt.len;
    std::vector<float> out(static_cast<std::size_t>(outBytes) / sizeof(float));
    std::copy_n(buffer.data(), out.size() * sizeof(float), reinterpret_cast<Uint8*>(out.data()));
    if (out.empty()) error = path + ": no samples";
    return out;
}

std::vector<float> ClipSamples::Make(const AudioClip& clip, const std::string& dataDir, int sampleRate,
                                     std::string& error) {
    // After a failed load the error stays set although samples are returned, so a caller must not
    // take a non-empty error to mean there is no sound.
    if (!clip.file.empty()) {
        std::vector<float> wav =
            LoadWav((std::filesystem::path(dataDir) / clip.file).string(), sampleRate, error);
        if (!wav.empty()) return wav;
        error = "sound \"" + clip.Name() + "\": " + error;
    }
    return Generate(clip, sampleRate);
}

}  // namespace ms
