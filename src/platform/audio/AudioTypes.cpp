#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Bind.h"

namespace ms {

void RegisterAudioTypes() { RegisterComponent<AudioSource>(); }

}  // namespace ms
