#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mat4.h"

namespace ms::gfx {

class ParticleSystem;
class LightPool;

using MeshId = std::uint32_t;     // 0 is no mesh
using TextureId = std::uint32_t;  // 0 is no texture (plain colour)

struct Material {
    Color baseColor{1, 1, 1, 1};  // alpha below 1 draws blended, after the opaque pass
    Vec3 emissive{0, 0, 0};
    TextureId texture = 0;
    float specular = 0;    // sun highlight strength
    float shininess = 32;
};

struct DrawInstance {
    MeshId mesh = 0;
    Mat4 model;
    Material material;
    bool castShadows = true;
};

struct RenderCamera {
    Vec3 position;
    Quat rotation;
    float fovY = 60.0f;  // vertical, degrees
    float nearPlane = 0.1f;
    float farPlane = 500.0f;
};

struct DirectionalLight {
    Vec3 direction{0.35f, -1.0f, 0.5f};  // the way the light travels
    Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1.0f;
};

enum class FogMode { None, Linear, Exponential };

struct Fog {
    FogMode mode = FogMode::None;
    Color color{0.70f, 0.78f, 0.86f, 1};
    float start = 30.0f;  // linear
    float end = 200.0f;   // linear
    float density = 0.01f;  // exponential
};

struct Sky {
    Color top{0.25f, 0.45f, 0.80f, 1};
    Color horizon{0.70f, 0.78f, 0.86f, 1};
    Color ground{0.30f, 0.30f, 0.32f, 1};
    bool sun = true;  // a disc and a glow where the light comes from
    float clouds = 0.45f;  // share of the sky under cloud, 0..1
};

struct ShadowSettings {
    bool enabled = true;
    float distance = 60.0f;  // size of the shadowed square around the camera, in metres
    float strength = 0.65f;  // 0 = no darkening, 1 = black shadows
};

// Everything the 3D pass needs for one frame.
struct RenderFrame {
    RenderCamera camera;
    DirectionalLight light;
    Color ambient{0.35f, 0.38f, 0.42f, 1};       // from the sky, on faces turned up
    Color groundAmbient{0.22f, 0.21f, 0.20f, 1};  // bounced off the ground, on faces turned down
    Color windowLight{0, 0, 0, 1};  // what lit windows and lamp glass give off (night looks)
    Fog fog;
    Sky sky;
    ShadowSettings shadows;
    std::vector<DrawInstance> instances;
    const ParticleSystem* particles = nullptr;
    const LightPool* lights = nullptr;  // short point lights of effects; null for none
};

struct RenderStats {
    int drawCalls = 0;
    long long triangles = 0;
    int instances = 0;         // drawn in the main pass after culling
    int culledInstances = 0;   // outside the camera's view
    int skippedInstances = 0;  // unknown mesh ids
    int pointLights = 0;       // effect lights lighting the meshes
};

}  // namespace ms::gfx
