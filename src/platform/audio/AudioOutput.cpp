#include "platform/audio/AudioOutput.h"

#include "platform/audio/SilentAudioOutput.h"

namespace ms {
namespace {
AudioOutput* gOutput = nullptr;
}  // namespace

AudioOutput& AudioOutput::Current() {
    static SilentAudioOutput silent;
    return gOutput ? *gOutput : silent;
}

void AudioOutput::SetCurrent(AudioOutput* output) { gOutput = output; }

}  // namespace ms
