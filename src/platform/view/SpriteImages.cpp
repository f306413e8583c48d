/*
 * Gives a sprite its bitmap, from its file when that loads and otherwise drawn from a signed
 * distance to the shape. Generate measures that distance at each pixel's centre and turns it into
 * edge coverage. Make falls back to Generate when loading fails, so its caller gets a picture and
 * an error text together.
 */
#include "platform/view/SpriteImages.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace ms {
namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Signed distance (pixels, negative inside) from the point to the shape, in a w x h box.
float Distance(const std::string& shape, float x, float y, float w, float h) {
    const float cx = w * 0.5f, cy = h * 0.5f;
    const float half = std::min(w, h) * 0.5f;
    if (shape == "circle" || shape == "ring") {
        // Dividing by the half sizes makes an ellipse of a box that is not square; the distance is
        // true pixels only in a square one.
        const float r = std::hypot((x - cx) / (w * 0.5f), (y - cy) / (h * 0.5f)) * half;
        if (shape == "circle") return r - half;
        // The band reaches the outer edge: with half at 50 the thickness is 9, so the ring covers
        // radii 32 to 50.
        const float thickness = std::max(half * 0.18f, 1.5f);
        return std::fabs(r - (half - thickness)) - thickness;
    }
    if (shape == "roundrect") {
        const float radius = half * 0.35f;
        const float qx = std::fabs(x - cx) - (w * 0.5f - radius), qy = std::fabs(y - cy) - (h * 0.5f - radius);
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
    }
    if (shape == "arrow") {
        // Points up: a triangular head over a shaft.
        const float nx = (x - cx) / w, ny = y / h;  // -0.5..0.5, 0..1 downward
        float d;
        if (ny < 0.5f) d = std::fabs(nx) - ny;                // head widens to the full width
        else d = std::fabs(nx) - 0.18f;                       // shaft
        d = std::max(d, std::max(-ny, ny - 1.0f));
        return d * std::min(w, h);
    }
    const float qx = std::fabs(x - cx) - w * 0.5f, qy = std::fabs(y - cy) - h * 0.5f;
    return std::max(qx, qy);
}

}  // namespace

gfx::Bitmap SpriteImages::Generate(const Sprite& sprite) {
    const int w = std::clamp(sprite.width, 1, 4096), h = std::clamp(sprite.height, 1, 4096);
    gfx::Bitmap image(w, h);
    const Color c = sprite.color;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float d = Distance(sprite.shape, x + 0.5f, y + 0.5f, static_cast<float>(w), static_cast<float>(h));
            // A centre right on the edge gets half coverage, one half a pixel inside gets all of
            // it, and one half a pixel outside none.
            const float coverage = Clamp01(0.5f - d);
            if (coverage > 0) image.SetPixel(x, y, {c.r, c.g, c.b, c.a * coverage});
        }
    return image;
}

gfx::Bitmap SpriteImages::Make(const Sprite& sprite, const std::string& dataDir, std::string& error) {
    if (!sprite.file.empty()) {
        const std::string path = (std::filesystem::path(dataDir) / sprite.file).string();
        std::string why;
        if (auto image = gfx::Bitmap::Load(path, why)) return std::move(*image);
        // The error is written only here, so pass in an empty string to tell success from failure.
        error = "sprite \"" + sprite.Name() + "\": " + why;
    }
    return Generate(sprite);
}

}  // namespace ms
