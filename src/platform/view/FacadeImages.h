#pragma once

#include "platform/core/AssetTypes.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Texture.h"

namespace ms {

// Pictures for FacadeTexture assets, made once when a material first needs one. A picture holds
// kBays x kFloors windows so lit ones do not repeat in a visible pattern; its alpha is the glow
// mask (how much each lit window gives off at night, 0 for the rest).
class FacadeImages {
public:
    static constexpr int kBays = 8;
    static constexpr int kFloors = 8;
    static constexpr int kCellPixels = 32;  // per bay across and per storey up

    static gfx::Bitmap Make(const FacadeTexture& facade);
    // How the picture lies on walls: one bay and one storey per cell, by world position.
    static gfx::TextureMapping Mapping(const FacadeTexture& facade);
    // Whether the window in that cell (column, row from the top) is one of the lit ones.
    static bool WindowLit(const FacadeTexture& facade, int bay, int floor);
};

}  // namespace ms
