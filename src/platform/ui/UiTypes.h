#pragma once

namespace ms {

// Registers the HUD component types (once; later calls do nothing).
void RegisterUiTypes();

}  // namespace ms
