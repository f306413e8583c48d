#pragma once

namespace ms {

// Registers the window's component types: MeshRenderer, Camera, Light, ParticleBurst, Joystick,
// InputButton, ButtonKey (once; later calls do nothing).
void RegisterViewTypes();

}  // namespace ms
