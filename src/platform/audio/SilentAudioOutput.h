#pragma once

#include "platform/audio/AudioOutput.h"

namespace ms {

// Hands out voice numbers and plays nothing: headless runs and tests.
class SilentAudioOutput : public AudioOutput {
public:
    Voice Start(const AudioSource& source, const AudioClip& clip, const VoiceSettings& settings) override;
    void Stop(Voice) override {}
    using AudioOutput::SetVolume;
    void SetVolume(Voice, float) override {}
    void SetMute(Voice, bool) override {}
    void SetPaused(Voice, bool) override {}

private:
    Voice next_ = kNoVoice;
};

}  // namespace ms
