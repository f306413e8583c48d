/*
 * Picks the output that sounds go to, the one registered with the current engine or else a shared
 * silent one, and keeps the bus volumes.
 */
#include "platform/audio/AudioOutput.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/SilentAudioOutput.h"
#include "platform/core/Engine.h"

namespace ms {

AudioOutput& AudioOutput::Current() {
    static SilentAudioOutput silent;
    AudioOutput* output = Engine::HasCurrent() ? Engine::Current().Services().Find<AudioOutput>() : nullptr;
    return output ? *output : silent;
}

void AudioOutput::SetVolume(AudioBus bus, float volume) {
    busVolume_[static_cast<int>(bus)] = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

void AudioOutput::SetCurrent(AudioOutput* output) {
    // Without a current engine this does nothing.
    if (Engine::HasCurrent()) Engine::Current().Services().Register(output);
}

}  // namespace ms
