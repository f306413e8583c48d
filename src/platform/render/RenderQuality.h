#pragma once

namespace ms::gfx {

// How much the renderer spends on a frame. The player's quality preset picks one; the renderer and
// the particle system read it each frame, so a change applies at once. Out-of-range values are
// clamped where they are used.
struct RenderQuality {
    bool shadows = true;
    int shadowMapSize = 1024;      // texels a side, 256..4096
    int shadowFilter = 1;          // soft-edge kernel radius in shadow-map texels; 0 = hard edges
    float effectsDensity = 1.0f;   // share of particles an emitter spawns, 0..1
    float resolutionScale = 1.0f;  // the 3D view is drawn at this share of the window's size, 0.25..1
    bool pointLights = true;       // effects light the meshes around them

    // The player's presets. Medium is the default look. Low is for slow phones: no shadow pass, a
    // third of the particles, the 3D view at 60 % of the window's size (about a third of the
    // pixels) while the HUD stays sharp, and effects glow without lighting what is around them.
    // High spends on finer, softer shadows.
    static RenderQuality Low() { return {false, 512, 0, 0.35f, 0.6f, false}; }
    static RenderQuality Medium() { return {}; }
    static RenderQuality High() { return {true, 2048, 2, 1.0f, 1.0f}; }
};

}  // namespace ms::gfx
