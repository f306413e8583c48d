#pragma once

namespace ms {

// Registers every game component type, with the engine types they build on (once; later calls do
// nothing).
void RegisterGameTypes();

}  // namespace ms
