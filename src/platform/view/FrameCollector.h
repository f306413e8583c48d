#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/render/Primitives.h"
#include "platform/render/RenderFrame.h"

namespace ms {

class Camera;
class Component;
class Light;
class Material;
class Scene;

// Gathers a scene's 3D view into a RenderFrame: the drawing camera, the light, and one instance per
// active and enabled MeshRenderer with a known mesh.
class FrameCollector {
public:
    using MeshLookup = std::function<gfx::MeshId(const gfx::ShapeParams&)>;
    using TextureLookup = std::function<gfx::TextureId(const Material& material)>;

    FrameCollector(MeshLookup meshes, TextureLookup textures);

    // The enabled camera with the highest depth (the first in scene order among equals); null when
    // there is none.
    static const Camera* PickCamera(const Scene& scene);
    static const Light* PickLight(const Scene& scene);

    // Fills `frame` (its instances are replaced; particles are left as they are).
    void Collect(const Scene& scene, gfx::RenderFrame& frame);

private:
    MeshLookup meshes_;
    TextureLookup textures_;
    std::vector<Component*> found_;  // reused between frames
};

}  // namespace ms
