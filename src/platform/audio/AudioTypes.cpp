/*
 * Makes the two sound components, AudioSource and EngineSound, known to the component system.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/EngineSound.h"
#include "platform/core/Bind.h"

namespace ms {

void RegisterAudioTypes() {
    RegisterComponent<AudioSource>();
    RegisterComponent<EngineSound>();
}

}  // namespace ms
