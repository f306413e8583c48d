#include "app/PlayerVolumes.h"

#include "platform/audio/SdlAudioOutput.h"
#include "platform/services/PlayerOptions.h"
#include "platform/view/ViewSystem.h"

namespace ms {

void PlayerVolumes::Apply(const PlayerOptions& options, ViewSystem* view) {
    SdlAudioOutput* output = view ? view->Audio() : nullptr;
    if (&options == from_ && options.Serial() == serial_ && (output != nullptr) == hadOutput_) return;
    from_ = &options;
    serial_ = options.Serial();
    hadOutput_ = output != nullptr;
    if (output) output->SetMasterVolume(options.Values().masterVolume);
}

}  // namespace ms
