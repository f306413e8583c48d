/*
 * Checks sound from the making of samples up to playback through a device. The mixer tests use
 * buffers of one repeated value, so an expected output is plain arithmetic, and they call Mix
 * themselves without a device. Voices, volumes and mutes carry over from one Mix to the next, so
 * the steps inside a test depend on their order. The last test drives an AudioSource component
 * through SdlAudioOutput instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "ViewTestSupport.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/ClipSamples.h"
#include "platform/audio/SdlAudioOutput.h"

namespace ms::viewtest {
namespace {

// An empty list gives 0, so a lower bound on the peak also fails when there are no samples.
float Peak(const std::vector<float>& v) {
    float p = 0;
    for (float s : v) p = std::max(p, std::fabs(s));
    return p;
}

// With equal samples the result does not depend on the playback position, only on which voices are
// still running and how loud.
AudioMixer::Samples Constant(float value, std::size_t n) {
    return std::make_shared<const std::vector<float>>(n, value);
}

TEST(ClipSamples, EachSynthHasTheClipLengthIsAudibleAndRepeatable) {
    for (const char* synth : {"beep", "noise", "explosion", "step", "shot", "chirp", "unknown"}) {
        AudioClip clip("c");
        clip.synth = synth;
        clip.length = 0.25f;
        const std::vector<float> a = ClipSamples::Generate(clip, 8000);
        // 0.25 s at 8000 samples per second is 2000 samples; an unknown synth name must give sound
        // of that length too.
        EXPECT_EQ(a.size(), 2000u) << synth;
        EXPECT_GT(Peak(a), 0.05f) << synth;
        EXPECT_LE(Peak(a), 1.0f) << synth;
        // Exact equality: even the noisy synths must produce the same samples on each call.
        EXPECT_EQ(a, ClipSamples::Generate(clip, 8000)) << synth;
    }
    AudioClip beep("b"), chirp("c");
    chirp.synth = "chirp";
    EXPECT_NE(ClipSamples::Generate(beep, 8000), ClipSamples::Generate(chirp, 8000));
    AudioClip broken("x");
    // NaN fails ordinary range comparisons, so the length needs its own handling to still give
    // samples.
    broken.length = std::nanf("");
    broken.pitch = -3;
    EXPECT_FALSE(ClipSamples::Generate(broken, 8000).empty());
}

TEST(ClipSamples, ReadsWavFilesAndFallsBackWhenMissing) {
    // 8-bit mono at 11025 Hz, a square wave; read back as floats at 22050 Hz.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ms_view_wav";
    std::filesystem::create_directories(dir / "sounds");
    const std::uint32_t n = 1103;
    {
        std::ofstream f(dir / "sounds" / "square.wav", std::ios::binary);
        auto u32 = [&f](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&f](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        // The RIFF size counts what follows its own field: 36 more header bytes plus n of data.
        // The format fields say PCM, one channel, one byte per frame, 8 bits.
        f.write("RIFF", 4); u32(36 + n); f.write("WAVEfmt ", 8); u32(16); u16(1); u16(1);
        u32(11025); u32(11025); u16(1); u16(8); f.write("data", 4); u32(n);
        // 8-bit WAV samples are unsigned around 128, so 228 and 28 lie 100 either side, a level of
        // about 0.78. That is why the peak must pass 0.7.
        for (std::uint32_t i = 0; i < n; ++i) f.put(static_cast<char>((i / 20) % 2 ? 228 : 28));
    }
    AudioClip clip("square");
    clip.file = "sounds/square.wav";
    std::string error;
    const std::vector<float> s = ClipSamples::Make(clip, dir.string(), 22050, error);
    EXPECT_TRUE(error.empty()) << error;
    // Doubling the rate doubles 1103 samples to 2206; the tolerance allows for the converter's
    // edges.
    EXPECT_NEAR(static_cast<double>(s.size()), 2206.0, 4.0);
    EXPECT_GT(Peak(s), 0.7f);

    clip.file = "sounds/missing.wav";
    const std::vector<float> fallback = ClipSamples::Make(clip, dir.string(), 22050, error);
    // "square" is the clip's name and not part of the missing path, so the message has to name the
    // clip.
    EXPECT_NE(error.find("square"), std::string::npos);
    EXPECT_FALSE(fallback.empty());
    std::filesystem::remove_all(dir);
}

TEST(AudioMixer, ManyVoicesSumWithVolumeAndMuteUnderTheMaster) {
    AudioMixer mixer;
    const auto a = mixer.Start(Constant(0.1f, 100), {1.0f});
    mixer.Start(Constant(0.1f, 100), {0.5f});
    // The settings are volume, pitch, loop and mute, in that order.
    const auto muted = mixer.Start(Constant(0.5f, 100), {1.0f, 1.0f, false, true});
    std::vector<float> out(8);
    mixer.Mix(out.data(), 4);
    // 0.1 at full volume plus 0.1 at half gives 0.15; the muted 0.5 adds nothing.
    EXPECT_FLOAT_EQ(out[0], 0.15f);
    EXPECT_FLOAT_EQ(out[1], 0.15f);  // both channels

    mixer.SetMute(muted, false);
    mixer.SetVolume(a, 0.0f);
    mixer.SetMasterVolume(0.5f);
    mixer.Mix(out.data(), 4);
    // The first voice is now silent, so 0.05 + 0.5 = 0.55, halved by the master volume.
    EXPECT_FLOAT_EQ(out[0], 0.275f);
    mixer.SetMasterMute(true);
    mixer.Mix(out.data(), 4);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(mixer.VoiceCount(), 3u);  // silent voices still play on
}

TEST(AudioMixer, OnceEndsLoopGoesOnPauseHoldsAndStopEnds) {
    AudioMixer mixer;
    const auto once = mixer.Start(Constant(0.2f, 10), {});
    const auto loop = mixer.Start(Constant(0.3f, 10), {1.0f, 1.0f, true});
    std::vector<float> out(2 * 16);
    mixer.Mix(out.data(), 16);
    // Frames are interleaved stereo, so frame 9 starts at index 18. It is the last frame of the
    // ten-sample one-shot: 0.2 + 0.3.
    EXPECT_FLOAT_EQ(out[2 * 9], 0.5f);
    EXPECT_FLOAT_EQ(out[2 * 12], 0.3f);  // past the one-shot's end
    EXPECT_FALSE(mixer.Playing(once));
    EXPECT_TRUE(mixer.Playing(loop));

    mixer.SetPaused(loop, true);
    mixer.Mix(out.data(), 16);
    // The buffer still holds the previous mix, so Mix has to overwrite it even when no voice
    // sounds.
    EXPECT_EQ(out[0], 0.0f);
    mixer.SetPaused(loop, false);
    mixer.Mix(out.data(), 16);
    EXPECT_FLOAT_EQ(out[0], 0.3f);
    mixer.Stop(loop);
    mixer.Stop(loop);  // twice is fine
    mixer.Stop(12345);
    EXPECT_EQ(mixer.VoiceCount(), 0u);

    // Double pitch runs through the samples twice as fast.
    mixer.Start(Constant(0.2f, 10), {1.0f, 2.0f});
    mixer.Mix(out.data(), 16);
    // Ten samples at double pitch last five frames: frame 4 still sounds and frame 6 is past the
    // end.
    EXPECT_FLOAT_EQ(out[2 * 4], 0.2f);
    EXPECT_EQ(out[2 * 6], 0.0f);
    // Loud voices together are clipped, not wrapped.
    mixer.Start(Constant(0.9f, 10), {});
    mixer.Start(Constant(0.9f, 10), {});
    mixer.Mix(out.data(), 4);
    // The earlier voice has ended, so the sum is 0.9 + 0.9 = 1.8, limited to 1.
    EXPECT_EQ(out[0], 1.0f);
}

// Through SDL's dummy device: the same calls AudioSource makes, with a real audio thread.
TEST(SdlAudioOutput, SourcesPlayThroughTheDeviceOutput) {
    // Must be set before Open, because SDL chooses its driver when audio is initialised.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto out = SdlAudioOutput::Open(MECHSHIFT_TEST_DATA_DIR, error);
    if (!out) GTEST_SKIP() << error;
    EngineFixture f;
    AudioOutput::SetCurrent(out.get());
    AudioClip clip("shot");
    clip.synth = "shot";
    // Long enough that the one-shot cannot run out on the audio thread before the voices are
    // counted.
    clip.length = 5.0f;
    GameObject* o = f.scene->CreateObject("Gun");
    auto* source = o->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->clip = AssetRef<AudioClip>(&clip);
    source->loop = true;
    source->Play();
    source->PlayOneShot(&clip);
    EXPECT_EQ(out->PlayingVoices(), 2u);
    source->Stop();
    // Stop ends the one-shot as well as the looping clip.
    EXPECT_EQ(out->PlayingVoices(), 0u);
    // Destroyed while still the current output, so Current() must not be left pointing at it.
    out.reset();
    EXPECT_NE(&AudioOutput::Current(), nullptr);  // back to the silent output
    source->Play();
    EXPECT_TRUE(source->isPlaying);
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace ms::viewtest
