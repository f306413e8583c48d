#pragma once

#include <string>

#include "platform/render/Bitmap.h"

namespace ms::gfx {

// Reads back what was drawn into the default framebuffer. Call after drawing and before
// Window::Present(): after the swap the back buffer's contents are undefined.
class Screenshot {
public:
    // The (0, 0, width, height) region, top row first, alpha forced opaque.
    static Bitmap Capture(int width, int height);
    static bool Save(const std::string& path, int width, int height, std::string& error);
};

}  // namespace ms::gfx
