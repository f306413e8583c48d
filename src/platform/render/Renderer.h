#pragma once

#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/GlProgram.h"
#include "platform/render/Bitmap.h"
#include "platform/render/MeshData.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/Texture.h"

namespace ms::gfx {

// The 3D pass: sky, shadow map from the directional light, lit and fogged meshes, particles.
// Opaque meshes lay their depth down first, so the lit shader runs once per visible pixel.
// Instances sharing a mesh and texture go out in one instanced draw call (colours travel per
// instance), so a district of buildings costs a handful of calls. Round primitives far away are
// drawn from coarser meshes. Needs a current GL context.
class Renderer {
public:
    static std::unique_ptr<Renderer> Create(std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Returns 0 (and logs why) for an empty mesh or one with bad indices.
    MeshId AddMesh(const MeshData& mesh);
    MeshId Primitive(PrimitiveShape shape) const { return primitives_[static_cast<int>(shape)]; }
    // The mesh for a shape with these proportions, built the first time it is asked for (with its
    // coarse version where round); 0 if it cannot be built.
    MeshId Shape(const ShapeParams& params);
    // Returns 0 for an empty image.
    TextureId AddTexture(const Bitmap& image, const TextureMapping& mapping = {});

    // Draws into the current framebuffer's (0, 0, width, height) viewport. Below full resolution
    // (RenderQuality::resolutionScale) the scene is drawn offscreen at the scaled size and stretched
    // onto it, so what is drawn after (the HUD) stays sharp.
    void Render(const RenderFrame& frame, int width, int height);
    const RenderStats& Stats() const { return stats_; }
    void SetQuality(const RenderQuality& quality) { quality_ = quality; }
    const RenderQuality& Quality() const { return quality_; }

    // Camera matrices as the renderer builds them, for picking and tests.
    static Mat4 ViewProjection(const RenderCamera& camera, float aspect);
    // How far away things still show through the fog; infinity without fog. Anything further is
    // culled, as it would be drawn in the fog colour alone.
    static float FogCullDistance(const Fog& fog);

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        Vec3 centre;  // bounding sphere in mesh space
        float radius = 0;
        MeshId coarse = 0;  // drawn instead when the mesh is small on screen; 0 = none
        bool closed = false;  // watertight and wound outward, so back faces can be culled
    };
    struct Batch {
        MeshId mesh;
        TextureId texture;
        bool castShadows;
        bool transparent;
        int first;
        int count;
    };
    struct Item {  // one culled-in instance on its way into a batch
        MeshId mesh;
        TextureId texture;
        bool castShadows;
        bool transparent;
        float depth;
        int index;
    };
    struct InstanceData {
        float model[16];
        float normal[9];
        float color[4];
        float emissive[3];
        float specular[2];
    };

    Renderer() = default;
    bool Init(std::string& error);
    // Culls against each pass's frustum and groups what is left into batches; both passes share
    // one instance buffer.
    // Round primitives small on screen switch to their coarse mesh; `height` is the viewport's.
    void BuildBatches(const RenderFrame& frame, const Mat4& viewProj, const Mat4* lightViewProj, int height);
    void UploadInstances();
    void BindInstances(const GpuMesh& mesh, int first) const;
    void EnsureShadowMap(int size);
    // The offscreen colour and depth target for a scaled-down 3D view.
    void EnsureSceneTarget(int width, int height);
    Mat4 LightMatrix(const RenderFrame& frame) const;
    void DrawShadows(const RenderFrame& frame, const Mat4& lightViewProj);
    void DrawSky(const RenderFrame& frame, float aspect);
    void DrawMeshes(const RenderFrame& frame, const Mat4& viewProj, const Mat4& lightViewProj, bool shadows,
                    float aspect);
    void DrawParticles(const RenderFrame& frame, const Mat4& viewProj);
    // The effects' point lights that matter most to the camera, ready for the mesh programs.
    void SelectPointLights(const RenderFrame& frame);
    GLuint TextureHandle(TextureId id) const;
    // The lit program for one combination of features (see mesh.frag), built the first time it is
    // asked for; null if it does not build (logged once).
    static int MeshVariant(int shadowTaps, int texMode, bool pointLights, int fogMode);
    const GlProgram* MeshProgram(int variant);
    // Makes a variant current, handing it this frame's shared uniforms the first time in a frame.
    const GlProgram* UseMeshProgram(int variant);

    static constexpr int kShadowTapKinds = 5;  // none, one compare, 2x2, 3x3, 4x4
    static constexpr int kMeshVariants = kShadowTapKinds * 3 * 2 * 3;
    std::array<std::unique_ptr<GlProgram>, kMeshVariants> meshPrograms_;
    std::array<bool, kMeshVariants> meshProgramFailed_{};
    std::array<unsigned, kMeshVariants> meshProgramFrame_{};  // frame whose uniforms it holds
    unsigned frameNumber_ = 0;
    // This frame's uniforms shared by every lit variant.
    struct MeshUniforms {
        Mat4 viewProj, lightViewProj;
        Vec3 lightDir, cameraPos;
        Color lightColor, ambient, groundAmbient, windowLight, fogColor;
        float lightIntensity = 0;
        Vec3 fogParams;
        float shadowStrength = 0;
        int shadowFilter = 0;
        float shadowTexel = 0;
        int pointCount = 0;
        std::array<float, 4 * 8> pointPos{};
        std::array<float, 3 * 8> pointColor{};
    } meshUniforms_;

    std::unique_ptr<GlProgram> depthProgram_, shadowProgram_, skyProgram_, clearSkyProgram_, particleProgram_;
    std::vector<GpuMesh> meshes_;  // index = id - 1
    std::vector<std::unique_ptr<Texture>> textures_;
    std::vector<TextureMapping> mappings_;  // index = id - 1
    std::unique_ptr<Texture> white_;
    std::array<MeshId, kPrimitiveShapeCount> primitives_{};
    std::unordered_map<std::uint64_t, MeshId> shapes_;  // by ShapeParams::Key

    std::vector<Item> mainItems_, shadowItems_;  // reused between frames
    std::vector<InstanceData> instanceData_;
    std::vector<Batch> batches_;
    std::vector<Batch> shadowBatches_;
    GLuint instanceVbo_ = 0;
    std::size_t instanceCapacity_ = 0;

    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;

    GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    int sceneWidth_ = 0, sceneHeight_ = 0;

    GLuint emptyVao_ = 0;
    GLuint particleVao_ = 0, particleQuadVbo_ = 0, particleVbo_ = 0;
    std::size_t particleCapacity_ = 0;
    std::vector<float> particleData_;

    RenderStats stats_;
    RenderQuality quality_;
};

}  // namespace ms::gfx
