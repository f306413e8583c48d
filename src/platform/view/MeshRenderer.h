#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/AssetTypes.h"
#include "platform/core/Component.h"
#include "platform/render/Mat4.h"
#include "platform/render/Primitives.h"

namespace ms {

// Draws one of the built-in shapes with the object's world pose. `mesh` is "box", "sphere",
// "cylinder", "capsule", "plane", "wedge", "hemisphere" or "torus"; `bevel` cuts the edges of a box
// or wedge, `topRadius` tapers a cylinder (0 makes a cone), `thickness` sets a torus's tube. The
// first material colours it (game code swaps
// materials at run time, e.g. for burnt looks). `isStatic` promises the object never moves: its
// world matrix is worked out once, which keeps a district of buildings cheap to collect every frame.
class MeshRenderer : public Component {
    MS_COMPONENT(MeshRenderer, Component)
public:
    static void Bind(TypeBuilder<MeshRenderer>& t);

    void OnEnable() override { modelCached_ = false; }

    // Nothing for an unknown mesh name.
    static std::optional<gfx::PrimitiveShape> ShapeFromName(const std::string& name);
    std::optional<gfx::PrimitiveShape> Shape() const { return ShapeFromName(mesh); }
    // The shape with this renderer's proportions; nothing for an unknown mesh name.
    std::optional<gfx::ShapeParams> ShapeWithParams() const;
    // The first material, or null when there is none.
    const Material* MainMaterial() const;
    // Object to world: position, rotation and lossy scale.
    const gfx::Mat4& ModelMatrix() const;

    std::string mesh = "box";
    float bevel = 0;
    float topRadius = 1;
    float thickness = 0.3f;
    std::vector<AssetRef<Material>> materials;
    bool castShadows = true;
    bool isStatic = false;
    Vec3 glow;  // added to the material's emissive while a hit flashes (HitFlash); not data

private:
    mutable gfx::Mat4 model_;
    mutable bool modelCached_ = false;
};

}  // namespace ms
