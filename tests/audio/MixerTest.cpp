// The mixer's placing of sounds, its music bus under the effects and its bus volumes.

#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/SilentAudioOutput.h"

namespace ms {
namespace {

AudioMixer::Samples Constant(float value, std::size_t n) {
    return std::make_shared<const std::vector<float>>(n, value);
}

struct Stereo {
    float left, right;
};

// The level a spatial voice settles at, a listener at the origin facing +z with +x on its right.
Stereo Placed(const Vec3& where) {
    AudioMixer mixer;
    mixer.SetListener({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    VoiceSettings v;
    v.spatial = true;
    v.position = where;
    v.loop = true;
    mixer.Start(Constant(0.25f, 64), v);
    std::vector<float> out(2 * 512);
    mixer.Mix(out.data(), 512);
    return {out[2 * 511], out[2 * 511 + 1]};
}

TEST(AudioMixer, PlacedSoundsAreQuieterFarOffAndSoundFromTheirSide) {
    const Stereo near = Placed({0, 0, 2}), mid = Placed({0, 0, 20}), far = Placed({0, 0, 80}), gone = Placed({0, 0, 500});
    EXPECT_FLOAT_EQ(near.left, 0.25f);  // straight ahead and close: as loud as an unplaced voice
    EXPECT_FLOAT_EQ(near.left, near.right);
    EXPECT_GT(near.left, mid.left);
    EXPECT_GT(mid.left, far.left);
    EXPECT_EQ(gone.left + gone.right, 0.0f);

    const Stereo left = Placed({-3, 0, 0}), right = Placed({3, 0, 0}), halfLeft = Placed({-2, 2, 0}), above = Placed({0, 3, 0});
    EXPECT_NEAR(left.right, 0.0f, 1e-6f);
    EXPECT_GT(left.left, 0.3f);
    EXPECT_NEAR(right.left, 0.0f, 1e-6f);
    EXPECT_GT(halfLeft.left, halfLeft.right);
    EXPECT_GT(halfLeft.right, 0.0f);
    // Equal power: turning a sound round the listener keeps its loudness.
    const auto power = [](const Stereo& s) { return s.left * s.left + s.right * s.right; };
    EXPECT_NEAR(power(left), power(halfLeft), 1e-4f);
    EXPECT_NEAR(power(left), power(above), 1e-4f);
    EXPECT_FLOAT_EQ(above.left, above.right);

    // Behind: centred, a little quieter than in front.
    const Stereo behind = Placed({0, 0, -3}), ahead = Placed({0, 0, 3});
    EXPECT_FLOAT_EQ(behind.left, behind.right);
    EXPECT_LT(behind.left, ahead.left);
    EXPECT_GT(behind.left, 0.7f * ahead.left);
}

TEST(AudioMixer, ThePlaceFollowsTheVoiceAndTheListener) {
    AudioMixer mixer;
    VoiceSettings v;
    v.spatial = true;
    v.loop = true;
    v.position = {3, 0, 0};
    const auto voice = mixer.Start(Constant(0.25f, 64), v);
    std::vector<float> out(2 * 512);
    mixer.Mix(out.data(), 512);
    EXPECT_GT(out[2 * 511 + 1], out[2 * 511]);  // on the right
    mixer.SetPosition(voice, {-3, 0, 0});
    mixer.Mix(out.data(), 512);
    // Moved gains ramp over one chunk, never jump.
    EXPECT_GT(out[1], out[0]);
    EXPECT_GT(out[2 * 511], out[2 * 511 + 1]);
    // The listener turned round: the same place is now on its right.
    mixer.SetListener({0, 0, 0}, {-1, 0, 0}, {0, 0, -1});
    mixer.Mix(out.data(), 512);
    EXPECT_GT(out[2 * 511 + 1], out[2 * 511]);
}

TEST(AudioMixer, MusicDucksUnderLoudEffectsAndComesBack) {
    AudioMixer mixer;
    VoiceSettings music;
    music.bus = AudioBus::Music;
    music.loop = true;
    mixer.Start(Constant(0.2f, 64), music);
    std::vector<float> out(2 * 1024);
    mixer.Mix(out.data(), 1024);
    EXPECT_FLOAT_EQ(out[2 * 1023], 0.2f);  // alone, at its level
    EXPECT_FLOAT_EQ(mixer.MusicDuck(), 1.0f);

    // A quiet effect leaves it alone; a loud one pushes it down.
    const auto quiet = mixer.Start(Constant(0.05f, 1 << 20), {});
    mixer.Mix(out.data(), 1024);
    EXPECT_FLOAT_EQ(mixer.MusicDuck(), 1.0f);
    mixer.Stop(quiet);
    mixer.Start(Constant(0.7f, 2048), {});
    mixer.Mix(out.data(), 1024);
    EXPECT_NEAR(mixer.MusicDuck(), 1.0f - AudioMixer::kDuckDepth, 1e-4f);
    EXPECT_NEAR(out[2 * 1023], std::min(1.0f, 0.7f + 0.2f * (1.0f - AudioMixer::kDuckDepth)), 1e-4f);
    // Once the effect is over the music comes back up over a while.
    for (int i = 0; i < 2; ++i) mixer.Mix(out.data(), 1024);
    const float soon = mixer.MusicDuck();
    for (int i = 0; i < 100; ++i) mixer.Mix(out.data(), 1024);
    EXPECT_LT(soon, 0.9f);
    EXPECT_FLOAT_EQ(mixer.MusicDuck(), 1.0f);
    EXPECT_FLOAT_EQ(out[0], 0.2f);
}

TEST(AudioMixer, BusVolumesScaleTheirVoicesUnderTheMaster) {
    AudioMixer mixer;
    VoiceSettings music;
    music.bus = AudioBus::Music;
    music.loop = true;
    const auto m = mixer.Start(Constant(0.1f, 64), music);
    const auto e = mixer.Start(Constant(0.1f, 64), {1.0f, 1.0f, true});
    std::vector<float> out(2 * 16);
    mixer.SetVolume(AudioBus::Music, 0.5f);
    mixer.Mix(out.data(), 16);
    EXPECT_FLOAT_EQ(out[0], 0.15f);
    mixer.SetVolume(AudioBus::Effects, 0.0f);
    mixer.SetVolume(AudioBus::Master, 0.5f);
    mixer.Mix(out.data(), 16);
    EXPECT_FLOAT_EQ(out[0], 0.025f);
    mixer.Stop(m);
    mixer.SetVolume(AudioBus::Effects, 2.0f);  // held to 1
    mixer.Mix(out.data(), 16);
    EXPECT_FLOAT_EQ(out[0], 0.05f);
    EXPECT_TRUE(mixer.Playing(e));

    // An output that plays nothing keeps the volumes for whoever reads them back.
    SilentAudioOutput silent;
    EXPECT_FLOAT_EQ(silent.Volume(AudioBus::Music), 1.0f);
    silent.SetVolume(AudioBus::Music, 0.3f);
    silent.SetVolume(AudioBus::Effects, std::nanf(""));
    EXPECT_FLOAT_EQ(silent.Volume(AudioBus::Music), 0.3f);
    EXPECT_FLOAT_EQ(silent.Volume(AudioBus::Effects), 1.0f);
}

}  // namespace
}  // namespace ms
