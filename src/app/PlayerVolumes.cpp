/*
 * Keeps the options object, its serial and the output seen by the last call, and sets the three
 * bus volumes when one of them differs, so repeated calls cost little.
 */
#include "app/PlayerVolumes.h"

#include "platform/audio/AudioOutput.h"
#include "platform/services/PlayerOptions.h"

namespace ms {

void PlayerVolumes::Apply(const PlayerOptions& options) {
    AudioOutput& output = AudioOutput::Current();
    if (&options == from_ && options.Serial() == serial_ && &output == output_) return;
    from_ = &options;
    output_ = &output;
    serial_ = options.Serial();
    const PlayerOptionValues& v = options.Values();
    output.SetVolume(AudioBus::Master, v.masterVolume);
    output.SetVolume(AudioBus::Music, v.musicVolume);
    output.SetVolume(AudioBus::Effects, v.effectsVolume);
}

}  // namespace ms
