/*
 * Turns a renderer's plain fields into what drawing needs: a shape with its proportions, a
 * material and a world matrix. The shape is looked up from the mesh name on each call, so a
 * changed name takes effect at once. The matrix is the one cached result.
 */
#include "platform/view/MeshRenderer.h"

#include <array>
#include <utility>

#include "platform/core/Bind.h"
#include "platform/core/Transform.h"

namespace ms {

void MeshRenderer::Bind(TypeBuilder<MeshRenderer>& t) {
    // Keep these names in step with the table in ShapeFromName, which decides what shape a name
    // gives.
    t.Field("mesh", &MeshRenderer::mesh)
     .OneOf({"box", "sphere", "cylinder", "capsule", "plane", "wedge", "hemisphere", "torus"})
     .Field("bevel", &MeshRenderer::bevel).Range(0, 0.25f)
     .Field("topRadius", &MeshRenderer::topRadius).Range(0, 1)
     .Field("thickness", &MeshRenderer::thickness).Range(0.05f, 0.9f)
     .Field("materials", &MeshRenderer::materials)
     .Field("castShadows", &MeshRenderer::castShadows)
     .Field("isStatic", &MeshRenderer::isStatic);
}

std::optional<gfx::PrimitiveShape> MeshRenderer::ShapeFromName(const std::string& name) {
    using gfx::PrimitiveShape;
    static constexpr std::array<std::pair<const char*, PrimitiveShape>, gfx::kPrimitiveShapeCount> kNames{{
        {"box", PrimitiveShape::Box},
        {"sphere", PrimitiveShape::Sphere},
        {"cylinder", PrimitiveShape::Cylinder},
        {"capsule", PrimitiveShape::Capsule},
        {"plane", PrimitiveShape::Plane},
        {"wedge", PrimitiveShape::Wedge},
        {"hemisphere", PrimitiveShape::Hemisphere},
        {"torus", PrimitiveShape::Torus},
    }};
    for (const auto& [text, shape] : kNames)
        if (name == text) return shape;
    return std::nullopt;
}

std::optional<gfx::ShapeParams> MeshRenderer::ShapeWithParams() const {
    const auto shape = Shape();
    if (!shape) return std::nullopt;
    return gfx::ShapeParams{*shape, bevel, topRadius, thickness};
}

const Material* MeshRenderer::MainMaterial() const {
    // Empty references are skipped, so the result may come from a later slot than the first.
    for (const AssetRef<Material>& m : materials)
        if (m) return m.Get();
    return nullptr;
}

const gfx::Mat4& MeshRenderer::ModelMatrix() const {
    // A static object reuses its matrix until OnEnable clears the flag, so moving it while it
    // stays enabled leaves the old pose in use.
    if (!isStatic || !modelCached_) {
        const Transform& t = transform();
        model_ = gfx::Mat4::Trs(t.position(), t.rotation(), t.lossyScale());
        modelCached_ = true;
    }
    return model_;
}

}  // namespace ms
