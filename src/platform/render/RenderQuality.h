#pragma once

namespace ms::gfx {

// How much the renderer spends on a frame. The player's quality preset picks one; the renderer and
// the particle system read it each frame, so a change applies at once.
struct RenderQuality {
    bool shadows = true;
    int shadowMapSize = 1024;
    int shadowFilter = 1;          // soft-edge kernel radius in shadow-map texels; 0 = hard edges
    float effectsDensity = 1.0f;   // share of particles an emitter spawns, 0..1
    float resolutionScale = 1.0f;  // the 3D view is drawn at this share of the window's size, 0.25..1
};

}  // namespace ms::gfx
