#pragma once

#include <string>

#include "platform/core/AssetTypes.h"
#include "platform/render/Bitmap.h"

namespace ms {

// Pictures for Sprite assets: the PNG named by `file` (under the data folder), or the generated
// shape ("rect", "circle", "roundrect", "ring", "arrow") in the sprite's colour, with soft edges.
class SpriteImages {
public:
    // An unknown shape is drawn as a rect; sizes are held to 1..4096.
    static gfx::Bitmap Generate(const Sprite& sprite);
    // Loads the file when there is one; on failure says why and gives the generated picture.
    static gfx::Bitmap Make(const Sprite& sprite, const std::string& dataDir, std::string& error);
};

}  // namespace ms
