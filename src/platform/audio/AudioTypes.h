#pragma once

namespace ms {

// Registers the sound component types (once; later calls do nothing).
void RegisterAudioTypes();

}  // namespace ms
