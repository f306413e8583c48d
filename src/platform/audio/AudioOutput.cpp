#include "platform/audio/AudioOutput.h"

#include "platform/audio/SilentAudioOutput.h"
#include "platform/core/Engine.h"

namespace ms {

AudioOutput& AudioOutput::Current() {
    static SilentAudioOutput silent;
    AudioOutput* output = Engine::HasCurrent() ? Engine::Current().Services().Find<AudioOutput>() : nullptr;
    return output ? *output : silent;
}

void AudioOutput::SetCurrent(AudioOutput* output) {
    if (Engine::HasCurrent()) Engine::Current().Services().Register(output);
}

}  // namespace ms
