/*
 * Checks how an audio source starts, times and ends its voices, by stepping frames and looking at
 * a recording output. Play uses the source's own clip and replaces its earlier voice, while
 * PlayOneShot adds a voice beside it; isPlaying stays true while either one runs. The output keeps
 * a list of the voices it was given, and LiveCount tells how many are still sounding. Most tests
 * step to one frame before the expected end and then one more, so an error of a single frame shows
 * up.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "platform/audio/AudioSource.h"
#include "UiFixture.h"

namespace ms::uitest {
namespace {

using ::testing::HasSubstr;

// Clips of 0.3 s and 0.5 s: 18 and 30 frames at 60 frames per second.
struct AudioFixture : UiFixture {
    // The source starts with the shorter clip assigned and nothing playing. The boom is there for
    // one-shots and for sources that a test adds itself.
    AudioFixture() : shot("shot"), boom("boom") {
        shot.length = 0.3f;
        boom.length = 0.5f;
        source = Make<AudioSource>("Gun");
        source->clip = &shot;
    }
    AudioClip shot;
    AudioClip boom;
    AudioSource* source;
};

TEST(AudioPlay, LastsTheClipLengthInUnscaledTime) {
    // The second pass freezes game time at scale 0 and expects the same results. A new fixture per
    // pass keeps voices from carrying over.
    for (float timeScale : {1.0f, 0.0f}) {
        SCOPED_TRACE(timeScale);
        AudioFixture fx;
        Time::SetTimeScale(timeScale);  // a paused game does not hold sounds
        fx.source->Play();
        ASSERT_EQ(fx.output.voices.size(), 1u);
        EXPECT_EQ(fx.output.voices[0].clip, "shot");
        // 17 / 60 is about 0.283 s, still short of 0.3 s; the 18th frame reaches the end. At that
        // point time goes back to exactly 0 and does not rest at the clip length.
        fx.Frames(17);
        EXPECT_TRUE(fx.source->isPlaying);
        EXPECT_NEAR(fx.source->time, 17.0f / 60, 1e-4f);
        fx.Frames(1);
        EXPECT_FALSE(fx.source->isPlaying);
        EXPECT_EQ(fx.source->time, 0.0f);
        EXPECT_EQ(fx.output.LiveCount(), 0);
    }
}

// At pitch 2 the 0.3 s clip lasts 0.15 s, which is 9 frames. The replay after 8 frames must grant
// a full 9 more, hence 8 frames still playing and then 1 to finish.
TEST(AudioPlay, PitchScalesTheLengthAndReplayingRestarts) {
    AudioFixture fx;
    fx.source->pitch = 2.0f;
    fx.source->Play();
    fx.Frames(8);
    EXPECT_TRUE(fx.source->isPlaying);
    fx.source->Play();  // from the start again, on a new voice
    EXPECT_EQ(fx.output.LiveCount(), 1);
    EXPECT_EQ(fx.source->time, 0.0f);
    fx.Frames(8);
    EXPECT_TRUE(fx.source->isPlaying);
    fx.Frames(1);
    EXPECT_FALSE(fx.source->isPlaying);
}

TEST(AudioPlay, LoopKeepsPlayingUntilStopped) {
    AudioFixture fx;
    fx.source->loop = true;
    fx.source->Play();
    EXPECT_TRUE(fx.output.voices[0].settings.loop);
    // 60 frames are 1.0 s, or three passes of 0.3 s and 0.1 s into the fourth, so time wraps at
    // the clip length and does not keep adding up.
    fx.Frames(18 * 3 + 6);
    EXPECT_TRUE(fx.source->isPlaying);
    EXPECT_NEAR(fx.source->time, 0.1f, 1e-3f);
    EXPECT_EQ(fx.output.LiveCount(), 1);  // one voice loops; it is not restarted
    fx.source->Stop();
    EXPECT_FALSE(fx.source->isPlaying);
    EXPECT_EQ(fx.source->time, 0.0f);
    EXPECT_EQ(fx.output.LiveCount(), 0);
}

TEST(AudioOneShot, PlaysOnceOverTheClipWithoutChangingIt) {
    AudioFixture fx;
    fx.source->PlayOneShot(&fx.boom, 0.5f);
    EXPECT_EQ(fx.source->clip.Get(), &fx.shot);
    EXPECT_TRUE(fx.source->isPlaying);
    EXPECT_EQ(fx.output.voices[0].clip, "boom");
    EXPECT_FLOAT_EQ(fx.output.voices[0].settings.volume, 0.5f);
    fx.Frames(10);
    // The shot began at frame 0 and has 30 frames; the clip begins at frame 10 and has 18. Their
    // ends at 28 and 30 are counted separately.
    fx.source->Play();  // the clip joins the shot
    EXPECT_EQ(fx.output.LiveCount(), 2);
    fx.Frames(18);      // the clip ends at frame 28
    EXPECT_TRUE(fx.source->isPlaying);
    EXPECT_EQ(fx.output.LiveCount(), 1);
    fx.Frames(1);
    EXPECT_TRUE(fx.source->isPlaying);
    fx.Frames(1);       // the shot ends at frame 30
    EXPECT_FALSE(fx.source->isPlaying);
    EXPECT_EQ(fx.output.LiveCount(), 0);

    fx.source->PlayOneShot(&fx.boom);
    fx.source->Stop();  // ends shots too
    EXPECT_FALSE(fx.source->isPlaying);
    EXPECT_EQ(fx.output.LiveCount(), 0);
}

// mute and volume are plain fields with no setter to pass a change on. The source hands them to
// its running voices during the frame, so a frame has to run before the output is checked.
TEST(AudioMute, KeepsPlayingSilentlyAndReachesTheOutput) {
    AudioFixture fx;
    fx.source->Play();
    fx.source->PlayOneShot(&fx.boom);
    fx.Frames(5);
    fx.source->mute = true;  // a raw write, as from a test script
    fx.source->volume = 0.25f;
    fx.Frames(1);
    for (const auto& v : fx.output.voices) {
        EXPECT_TRUE(v.settings.mute);
        EXPECT_FLOAT_EQ(v.settings.volume, 0.25f);
    }
    // 5 + 1 + 11 = 17 frames, one short of the clip's end. After the next frame the one live voice
    // is the boom, which runs to frame 30.
    fx.Frames(11);
    EXPECT_TRUE(fx.source->isPlaying);
    fx.Frames(1);  // the clip ends on time, muted or not
    EXPECT_EQ(fx.output.LiveCount(), 1);
    fx.source->Play();
    EXPECT_TRUE(fx.output.voices.back().settings.mute);  // a new voice starts muted
}

TEST(AudioPause, HoldsTimeUntilUnpaused) {
    AudioFixture fx;
    fx.source->Play();
    fx.Frames(10);
    fx.source->Pause();
    EXPECT_FALSE(fx.source->isPlaying);
    EXPECT_TRUE(fx.output.voices[0].paused);
    // The 100 frames are far more than the clip's 18, so a pause that let time run would end it.
    // After UnPause the remaining 8 frames are played: 10 + 7 leaves it running and one more
    // finishes it.
    fx.Frames(100);
    EXPECT_NEAR(fx.source->time, 10.0f / 60, 1e-4f);
    fx.source->UnPause();
    EXPECT_TRUE(fx.source->isPlaying);
    EXPECT_FALSE(fx.output.voices[0].paused);
    fx.Frames(7);
    EXPECT_TRUE(fx.source->isPlaying);
    fx.Frames(1);
    EXPECT_FALSE(fx.source->isPlaying);
}

TEST(AudioPlay, PlaysOnEnableAndStopsOnDisable) {
    AudioFixture fx;
    GameObject* alarm = fx.scene().CreateObject("Alarm");
    // The object is switched off before the component is added, so that the source is not enabled
    // until its clip is set. Activation then starts it, because playOnAwake is on by default.
    alarm->SetActive(false);
    auto* src = alarm->AddComponent<AudioSource>();
    src->clip = &fx.boom;
    EXPECT_TRUE(fx.output.voices.empty());
    alarm->SetActive(true);
    EXPECT_TRUE(src->isPlaying);
    alarm->SetActive(false);
    EXPECT_FALSE(src->isPlaying);
    EXPECT_EQ(fx.output.LiveCount(), 0);

    // The flag is read at every activation, so clearing it after an earlier start still prevents
    // the next one.
    src->playOnAwake = false;
    alarm->SetActive(true);
    EXPECT_FALSE(src->isPlaying);
}

TEST(AudioPlay, RefusalsAreLoggedAndPlayIsCallableByName) {
    AudioFixture fx;
    fx.source->clip = nullptr;
    fx.source->Play();
    fx.source->PlayOneShot(nullptr);
    fx.source->clip = &fx.shot;
    fx.source->SetEnabled(false);
    fx.source->Play();
    // The three refusals are different, so none of them is folded into another as a repeat, and
    // they appear in the order of the calls.
    const std::vector<std::string> lines = fx.NewLogLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "AudioSource.Play on 'Gun': no clip to play");
    EXPECT_EQ(lines[1], "AudioSource.PlayOneShot on 'Gun': no clip given");
    EXPECT_THAT(lines[2], HasSubstr("disabled or inactive"));
    EXPECT_TRUE(fx.output.voices.empty());

    fx.source->SetEnabled(true);
    const TypeInfo& t = AudioSource::StaticType();
    // The lookup takes a name and an argument count. Bindings and scripts can reach Play and Stop
    // this way, and the empty Arg stands for no argument.
    ASSERT_NE(t.FindMethod("Play", 0), nullptr);
    ASSERT_NE(t.FindMethod("Stop", 0), nullptr);
    t.FindMethod("Play", 0)->Invoke(*fx.source, Arg{});
    EXPECT_TRUE(fx.source->isPlaying);
    t.FindMethod("Stop", 0)->Invoke(*fx.source, Arg{});
    EXPECT_FALSE(fx.source->isPlaying);
    for (const char* name : {"clip", "volume", "pitch", "loop", "mute", "playOnAwake", "isPlaying", "time"}) {
        EXPECT_NE(t.FindField(name), nullptr) << name;
    }
}

// A hidden story box types into its disabled source once per character: one line for the scene, and
// its count when the scene goes.
TEST(AudioPlay, ARefusalRepeatedInOneSceneIsLoggedOnceThenCounted) {
    AudioFixture fx;
    AudioSource* story = fx.Make<AudioSource>("StoryText");
    story->clip = &fx.shot;
    story->SetEnabled(false);
    // The first of the 257 calls writes the line and the other 256 are just counted, which is the
    // number expected in the closing line.
    for (int i = 0; i < 257; ++i) story->Play();
    const std::string refusal = "AudioSource.Play on 'StoryText': the source is disabled or inactive and cannot play";
    EXPECT_EQ(fx.NewLogLines(), std::vector<std::string>{refusal});

    fx.engine.NewScene("Again");
    // NewLogLines returns the lines since the fixture's starting mark and does not use them up, so
    // the first refusal appears again in front of the summary.
    EXPECT_EQ(fx.NewLogLines(), (std::vector<std::string>{refusal, refusal + " (repeated 256 more times)"}));
    EXPECT_TRUE(fx.output.voices.empty());
}

}  // namespace
}  // namespace ms::uitest
