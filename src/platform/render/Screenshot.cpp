/*
 * Reads the default framebuffer's back buffer into a top-down opaque bitmap, and on request writes
 * that bitmap out as a PNG.
 */
#include "platform/render/Screenshot.h"

#include <epoxy/gl.h>

namespace ms::gfx {

Bitmap Screenshot::Capture(int width, int height) {
    Bitmap img(width, height);
    if (img.Empty()) return img;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.Data());
    img.FlipVertically();  // GL rows start at the bottom
    std::uint8_t* p = img.Data();
    // The framebuffer's alpha is just what drawing left behind, so byte 3 of each pixel is
    // overwritten; for pixel 2 that is p[11].
    for (int i = 0; i < width * height; ++i) p[i * 4 + 3] = 255;
    return img;
}

bool Screenshot::Save(const std::string& path, int width, int height, std::string& error) {
    const Bitmap img = Capture(width, height);
    if (img.Empty()) {
        error = "cannot take a screenshot of a " + std::to_string(width) + "x" + std::to_string(height) + " frame";
        return false;
    }
    return img.SavePng(path, error);
}

}  // namespace ms::gfx
