#pragma once

namespace ms {

// Registers the stand-ins for the engine kinds the game needs and the engine has no general form of:
// ThirdPersonMover, FollowCamera, MiniMap and MiniMapIcon (once; later calls do nothing).
void RegisterStandInTypes();

}  // namespace ms
