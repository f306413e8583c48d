/*
 * Bakes a top-down picture of the scene's navigation geometry and maps world positions onto it.
 * Bake rasterises the triangles into a grid of highest surfaces, then colours each texel by its
 * height over the lowest one found. U, V, Column and Row use the origin and scale stored by Bake,
 * so they agree with the picture: x grows with the columns, and z falls as the rows go down.
 */
#include "app/MiniMapBackdrop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/navigation/NavGeometry.h"
#include "platform/navigationcomp/NavSceneGeometry.h"

namespace ms {
namespace {

constexpr int kPad = 2;  // clear texels around the district

// The increment is atomic, so bakes on different threads get different numbers; the first one is
// 1.
std::uint64_t NextSerial() {
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

// Twice the signed area of (a, b, p): positive on one side of a->b, negative on the other.
float Edge(float ax, float ay, float bx, float by, float px, float py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

}  // namespace

MiniMapBackdrop MiniMapBackdrop::Bake(const NavGeometry& g, float texelsPerUnit, int maxSize) {
    MiniMapBackdrop out;
    if (g.TriangleCount() == 0) return out;
    constexpr float inf = std::numeric_limits<float>::infinity();
    float minX = inf, maxX = -inf, minZ = inf, maxZ = -inf;
    for (int i = 0; i < g.VertexCount(); ++i) {
        const float x = g.vertices[3 * i], z = g.vertices[3 * i + 2];
        if (!std::isfinite(x) || !std::isfinite(z)) continue;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minZ = std::min(minZ, z);
        maxZ = std::max(maxZ, z);
    }
    const float extent = std::max(maxX - minX, maxZ - minZ);
    // Written as a negated test so that NaN fails it too. If no vertex was finite, the bounds are
    // still infinite and the backdrop stays empty.
    if (!(extent > 0.0f) || !std::isfinite(extent)) return out;
    // At least 5 texels, which leaves one between the padding on both sides.
    maxSize = std::max(maxSize, 2 * kPad + 1);
    float tpu = texelsPerUnit > 0.0f && std::isfinite(texelsPerUnit) ? texelsPerUnit : 1.0f;
    // Lowers the scale until the longer side fits: 200 units at 4 texels each with maxSize 512
    // become (512 - 4) / 200 = 2.54. The min on w and h below catches a ceil pushed one too far by
    // rounding.
    tpu = std::min(tpu, static_cast<float>(maxSize - 2 * kPad) / extent);
    const int w = std::min(maxSize, static_cast<int>(std::ceil((maxX - minX) * tpu)) + 2 * kPad);
    const int h = std::min(maxSize, static_cast<int>(std::ceil((maxZ - minZ) * tpu)) + 2 * kPad);
    out.texelsPerUnit_ = tpu;
    // The origin moves out by the padding, so the smallest x lands on column 2 and the largest z
    // on row 2.
    out.minX_ = minX - kPad / tpu;
    out.maxZ_ = maxZ + kPad / tpu;

    // The highest surface over each texel centre. Side walls stand edge-on and add nothing; the
    // tops of boxes and the ground do.
    std::vector<float> top(static_cast<std::size_t>(w) * h, -inf);
    for (int t = 0; t < g.TriangleCount(); ++t) {
        float px[3], py[3], y[3];
        for (int k = 0; k < 3; ++k) {
            const int v = g.indices[3 * t + k];
            px[k] = (g.vertices[3 * v] - out.minX_) * tpu;
            y[k] = g.vertices[3 * v + 1];
            py[k] = (out.maxZ_ - g.vertices[3 * v + 2]) * tpu;
        }
        const float area = Edge(px[0], py[0], px[1], py[1], px[2], py[2]);
        if (!(std::fabs(area) > 1e-6f)) continue;
        const int c0 = std::max(0, static_cast<int>(std::floor(std::min({px[0], px[1], px[2]}))));
        const int c1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({px[0], px[1], px[2]}))));
        const int r0 = std::max(0, static_cast<int>(std::floor(std::min({py[0], py[1], py[2]}))));
        const int r1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({py[0], py[1], py[2]}))));
        // A texel on a shared edge belongs to both triangles, so no seams open between them.
        constexpr float eps = -1e-4f;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const float sx = c + 0.5f, sy = r + 0.5f;
                // Weights of the triangle's corners at the texel centre. Dividing by the signed
                // area cancels the winding, so triangles facing either way are filled.
                const float w0 = Edge(px[1], py[1], px[2], py[2], sx, sy) / area;
                const float w1 = Edge(px[2], py[2], px[0], py[0], sx, sy) / area;
                const float w2 = 1.0f - w0 - w1;
                if (w0 < eps || w1 < eps || w2 < eps) continue;
                float& cell = top[static_cast<std::size_t>(r) * w + c];
                cell = std::max(cell, w0 * y[0] + w1 * y[1] + w2 * y[2]);
            }
    }

    float floor = inf;
    for (float v : top)
        if (v > -inf) floor = std::min(floor, v);
    // Positions outside the image and texels without a surface (still -inf) are not blocks, so a
    // block beside either gets an edge.
    const auto block = [&](int c, int r) {
        return c >= 0 && r >= 0 && c < w && r < h && top[static_cast<std::size_t>(r) * w + c] > floor + kClimb;
    };
    out.image_ = gfx::Bitmap(w, h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const float v = top[static_cast<std::size_t>(r) * w + c];
            if (v == -inf) continue;
            if (!block(c, r)) {
                out.image_.SetPixel(c, r, kStreet);
                continue;
            }
            // Only the four direct neighbours count; a gap on the diagonal does not make an edge.
            const bool inner = block(c - 1, r) && block(c + 1, r) && block(c, r - 1) && block(c, r + 1);
            out.image_.SetPixel(c, r, inner ? kBlock : kEdge);
        }
    out.serial_ = NextSerial();
    return out;
}

MiniMapBackdrop MiniMapBackdrop::FromScene(const Scene& scene) { return Bake(NavSceneGeometry::Collect(scene)); }

// The empty check avoids dividing by a zero width.
float MiniMapBackdrop::U(float x) const {
    return image_.Empty() ? 0.0f : (x - minX_) * texelsPerUnit_ / static_cast<float>(image_.Width());
}
float MiniMapBackdrop::V(float z) const {
    return image_.Empty() ? 0.0f : (maxZ_ - z) * texelsPerUnit_ / static_cast<float>(image_.Height());
}
// Rounds down instead of towards zero, so -0.3 gives -1 and not column 0. The result is not
// clamped; callers must check it against the image size.
int MiniMapBackdrop::Column(float x) const { return static_cast<int>(std::floor((x - minX_) * texelsPerUnit_)); }
int MiniMapBackdrop::Row(float z) const { return static_cast<int>(std::floor((maxZ_ - z) * texelsPerUnit_)); }

}  // namespace ms
