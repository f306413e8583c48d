#pragma once

#include <cstdint>

#include "platform/core/Math.h"
#include "platform/render/Bitmap.h"

namespace ms {

class Scene;
struct NavGeometry;

// The minimap's picture of a district, made once per scene: a top view of the static geometry with
// blocks where static colliders rise above the floor, streets on the floor, and clear texels
// around it. North (+Z) is up and east (+X) right; a ring of clear texels keeps the picture from
// smearing past its edges when it is drawn turned.
class MiniMapBackdrop {
public:
    static constexpr Color kStreet{0.20f, 0.22f, 0.26f, 0.92f};
    static constexpr Color kBlock{0.58f, 0.60f, 0.64f, 0.95f};
    static constexpr Color kEdge{0.84f, 0.86f, 0.90f, 1.0f};  // the outline of a block
    // Surfaces up to this much above the floor count as floor (kerbs, low steps).
    static constexpr float kClimb = 0.5f;

    MiniMapBackdrop() = default;
    // The picture of a triangle soup: each texel takes the highest surface over it; the floor is
    // the lowest of those. `texelsPerUnit` drops when the district would not fit in `maxSize`.
    static MiniMapBackdrop Bake(const NavGeometry& geometry, float texelsPerUnit = 3.0f, int maxSize = 1024);
    // The same for a scene's static level geometry (as the walkable mesh sees it).
    static MiniMapBackdrop FromScene(const Scene& scene);

    bool Empty() const { return image_.Empty(); }
    const gfx::Bitmap& Image() const { return image_; }
    // Changes with every bake, so that a drawing layer knows to upload the pixels again.
    std::uint64_t Serial() const { return serial_; }
    float TexelsPerUnit() const { return texelsPerUnit_; }

    // Texture coordinates (0..1 over the picture, v downward) of a ground point.
    float U(float x) const;
    float V(float z) const;
    // The texel over a ground point (may lie outside the picture).
    int Column(float x) const;
    int Row(float z) const;

private:
    gfx::Bitmap image_;
    std::uint64_t serial_ = 0;
    float minX_ = 0, maxZ_ = 0;  // world place of the picture's top-left corner
    float texelsPerUnit_ = 1.0f;
};

}  // namespace ms
