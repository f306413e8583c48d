/*
 * Turns the active parts of a scene into the plain values a renderer draws from. Collect picks a
 * camera and a light, copies their settings with limits applied, then walks the mesh renderers and
 * asks two lookups given at construction for mesh and texture ids. The camera is written first and
 * the light second, so where both set the sky the light wins. Without a camera or a light, the
 * values that one would set stay as the caller passed them.
 */
#include "platform/view/FrameCollector.h"

#include <algorithm>
#include <utility>

#include "platform/core/Scene.h"
#include "platform/view/Camera.h"
#include "platform/view/Light.h"
#include "platform/view/MeshRenderer.h"

namespace ms {

FrameCollector::FrameCollector(MeshLookup meshes, TextureLookup textures)
    : meshes_(std::move(meshes)), textures_(std::move(textures)) {}

const Camera* FrameCollector::PickCamera(const Scene& scene) {
    std::vector<Component*> cams;
    scene.FindAllOfType(Camera::StaticType(), false, cams);
    const Camera* best = nullptr;
    for (Component* c : cams) {
        const auto* cam = static_cast<const Camera*>(c);
        if (cam->IsActiveAndEnabled() && (!best || cam->depth > best->depth)) best = cam;
    }
    return best;
}

const Light* FrameCollector::PickLight(const Scene& scene) {
    std::vector<Component*> lights;
    scene.FindAllOfType(Light::StaticType(), false, lights);
    for (Component* c : lights)
        if (c->IsActiveAndEnabled()) return static_cast<const Light*>(c);
    return nullptr;
}

void FrameCollector::Collect(const Scene& scene, gfx::RenderFrame& frame) {
    if (const Camera* cam = PickCamera(scene)) {
        const Transform& t = cam->transform();
        frame.camera.position = t.position();
        frame.camera.rotation = t.rotation();
        frame.camera.fovY = std::clamp(cam->fieldOfView, 1.0f, 179.0f);
        frame.camera.nearPlane = std::max(cam->nearClip, 0.01f);
        // Built on the near plane after its own limit, so the far plane stays beyond it: near 0
        // and far 0 become 0.01 and 0.02.
        frame.camera.farPlane = std::max(cam->farClip, frame.camera.nearPlane + 0.01f);
        const Color c = cam->clearColor;
        frame.sky.horizon = c;
        frame.sky.top = {c.r * 0.45f, c.g * 0.6f, std::min(c.b * 1.05f, 1.0f), 1};
    }
    if (const Light* light = PickLight(scene)) {
        frame.light.direction = light->transform().forward();
        frame.light.color = light->color;
        frame.light.intensity = std::max(light->intensity, 0.0f);
        frame.ambient = light->ambientColor;
        frame.groundAmbient = light->groundColor;
        frame.windowLight = light->windowLight;
        frame.sky.top = light->skyColor;
        frame.sky.clouds = light->cloudCover;
        frame.shadows.enabled = light->shadows;
        if (light->fogDensity > 0) {
            frame.fog.mode = gfx::FogMode::Exponential;
            frame.fog.density = light->fogDensity;
            frame.fog.color = light->fogColor;
            frame.sky.horizon = light->fogColor;  // the far city fades into the horizon
        } else {
            // Written even without fog, because a reused frame can still hold the exponential mode
            // from an earlier collect.
            frame.fog.mode = gfx::FogMode::None;
        }
    }

    frame.instances.clear();
    found_.clear();
    scene.FindAllOfType(MeshRenderer::StaticType(), false, found_);
    frame.instances.reserve(found_.size());
    for (Component* c : found_) {
        const auto* r = static_cast<const MeshRenderer*>(c);
        if (!r->IsActiveAndEnabled()) continue;
        const auto shape = r->ShapeWithParams();
        if (!shape) continue;
        gfx::DrawInstance d;
        d.mesh = meshes_(*shape);
        // Mesh id 0 means there is nothing to draw, so the renderer gets no instance.
        if (d.mesh == 0) continue;
        d.model = r->ModelMatrix();
        d.castShadows = r->castShadows;
        if (const Material* m = r->MainMaterial()) {
            d.material.baseColor = m->baseColor;
            d.material.emissive = {m->emissive.r, m->emissive.g, m->emissive.b};
            d.material.specular = m->specular;
            d.material.shininess = m->shininess;
            // The texture lookup may be left empty, and calling an empty std::function throws. The
            // mesh lookup is called untested, so it must be callable.
            if ((m->facade || !m->texture.empty()) && textures_) d.material.texture = textures_(*m);
        }
        // Outside the material test, so a renderer without a material glows too; HitFlash writes
        // this value.
        d.material.emissive += r->glow;
        frame.instances.push_back(d);
    }
}

}  // namespace ms
