/*
 * Numbers each started voice in turn, stepping past kNoVoice on wrap-around.
 */
#include "platform/audio/SilentAudioOutput.h"

namespace ms {

AudioOutput::Voice SilentAudioOutput::Start(const AudioSource&, const AudioClip&, const VoiceSettings&) {
    if (++next_ == kNoVoice) ++next_;
    return next_;
}

}  // namespace ms
