/*
 * Draws one RenderFrame with OpenGL: instances are culled and grouped into batches on the CPU,
 * then drawn instanced in a shadow pass, a depth-only pass and a lit pass, followed by particles.
 * Render fixes the order: BuildBatches packs the instance data, UploadInstances copies it to one
 * shared buffer, and the batches' `first` values index that buffer. Lit shaders are built per
 * combination of features when first needed, and take their per-frame values from meshUniforms_
 * once per frame, tracked by frameNumber_. Mesh and texture ids are positions in growing vectors
 * plus one, which leaves 0 free for none. The destructor deletes GL objects too, so the context
 * must still be current then.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "platform/core/Log.h"
#include "platform/render/Frustum.h"
#include "platform/render/LightPool.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ShaderSources.h"

namespace ms::gfx {

namespace {

// Attribute slots shared by the mesh and shadow programs, so one vertex array serves both.
enum : GLuint {
    // A matrix attribute takes one slot per column, so the model matrix needs four and the normal
    // matrix three. AddMesh enables kModel0 through kSpecular in one loop, so the per-instance
    // slots must stay contiguous and come after the per-vertex ones.
    kPosition = 0, kNormal = 1, kUv = 2,
    kModel0 = 3,   // 3..6
    kNormal0 = 7,  // 7..9
    kColor = 10, kEmissive = 11,
    kSpecular = 12,  // strength, shininess
};

// Round meshes whose bounding sphere is narrower than this on screen (radius, in pixels) are drawn
// coarse: at that size the extra facets are under a pixel apart.
constexpr float kCoarseBelowPixels = 12.0f;

// One NaN or infinity anywhere rejects the matrix. BuildBatches relies on this before it derives
// sort depths, because std::sort needs a consistent order and NaN compares false with everything.
bool Finite(const Mat4& m) {
    for (const float v : m.m)
        if (!std::isfinite(v)) return false;
    return true;
}

// Inverse transpose of the upper 3x3, column by column: keeps normals right under uneven scale.
void NormalMatrix(const Mat4& m, float out[9]) {
    // Worked example: a scale of (2, 1, 1) gives cofactors 1, 2, 2 on the diagonal and a
    // determinant of 2, so the result is (0.5, 1, 1). Normals shrink along the axis the surface
    // was stretched on, which keeps them perpendicular to it.
    const float a = m.At(0, 0), b = m.At(0, 1), c = m.At(0, 2);
    const float d = m.At(1, 0), e = m.At(1, 1), f = m.At(1, 2);
    const float g = m.At(2, 0), h = m.At(2, 1), i = m.At(2, 2);
    // Cofactors; the inverse transpose is the cofactor matrix over the determinant.
    const float c00 = e * i - f * h, c01 = -(d * i - f * g), c02 = d * h - e * g;
    const float c10 = -(b * i - c * h), c11 = a * i - c * g, c12 = -(a * h - b * g);
    const float c20 = b * f - c * e, c21 = -(a * f - c * d), c22 = a * e - b * d;
    const float det = a * c00 + b * c01 + c * c02;
    // A flattened matrix has no inverse, so its cofactors are used undivided. A scale of (1, 1, 0)
    // still yields (0, 0, 1) on the diagonal, the right direction for the flat sheet that remains.
    const float k = std::fabs(det) > 1e-12f ? 1.0f / det : 1.0f;
    // Column-major: column j holds row entries (c0j, c1j, c2j).
    out[0] = c00 * k; out[1] = c10 * k; out[2] = c20 * k;
    out[3] = c01 * k; out[4] = c11 * k; out[5] = c21 * k;
    out[6] = c02 * k; out[7] = c12 * k; out[8] = c22 * k;
}

// GL_FALSE means no transposing, so m.m must be column-major. BindInstances depends on the same
// layout when it feeds the model matrix as four columns.
void SetMat4(GLint loc, const Mat4& m) { glUniformMatrix4fv(loc, 1, GL_FALSE, m.m); }
// Alpha is dropped. The factor k folds a strength into the colour: DrawSky passes 0 to turn the
// sun's colour black.
void SetColor3(GLint loc, const Color& c, float k = 1.0f) { glUniform3f(loc, c.r * k, c.g * k, c.b * k); }

}  // namespace

// On failure the half-initialised renderer is destroyed here, so the destructor must cope with an
// Init that stopped at any step. The reason is left in `error`.
std::unique_ptr<Renderer> Renderer::Create(std::string& error) {
    std::unique_ptr<Renderer> r(new Renderer());
    if (!r->Init(error)) return nullptr;
    return r;
}

bool Renderer::Init(std::string& error) {
    // The richest and the plainest lit variants now, so a broken shader shows at start-up; the
    // rest are built as frames first ask for them.
    for (const int v : {MeshVariant(kShadowTapKinds - 1, 2, true, 2), MeshVariant(0, 0, false, 0)})
        if (!MeshProgram(v)) {
            // MeshProgram has already logged the build's own message, so the caller gets just the
            // program's name.
            error = "shader 'mesh' does not build";
            return false;
        }
    if (!(depthProgram_ = GlProgram::Build("depth", shaders::kDepthVert, shaders::kDepthFrag, error))) return false;
    if (!(shadowProgram_ = GlProgram::Build("shadow", shaders::kShadowVert, shaders::kShadowFrag, error))) return false;
    // Both sky programs come from the same source and differ in the CLOUDS define. DrawSky picks
    // one each frame by the cloud share.
    if (!(skyProgram_ = GlProgram::Build("sky", shaders::kSkyVert, std::string("#define CLOUDS 1\n") + shaders::kSkyFrag, error)))
        return false;
    if (!(clearSkyProgram_ = GlProgram::Build("sky", shaders::kSkyVert, std::string("#define CLOUDS 0\n") + shaders::kSkyFrag, error)))
        return false;
    if (!(particleProgram_ = GlProgram::Build("particles", shaders::kParticlesVert, shaders::kParticlesFrag, error))) return false;

    // A single white pixel stands in for a missing texture; TextureHandle returns it for id 0 and
    // for unknown ids.
    white_ = Texture::FromBitmap(Bitmap(1, 1, {1, 1, 1, 1}), false);
    glGenBuffers(1, &instanceVbo_);
    // The sky uses no vertex attributes, but a core profile still demands a bound vertex array for
    // each draw.
    glGenVertexArrays(1, &emptyVao_);

    // Particle quads: one shared corner buffer, per-particle data instanced.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    // Only the corner attribute is set here, advancing per vertex by default. Slots 1 and 2, which
    // carry the particles themselves, are set up in DrawParticles.
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleQuadVbo_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleQuadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);

    // The cast relies on the enumerators running from 0 to kPrimitiveShapeCount - 1, so a new
    // shape must raise the count too. Ids rise but leave gaps for coarse meshes: starting from no
    // meshes, the box gets 1, the sphere 2, its coarse version 3 and the cylinder 4. Go through
    // primitives_ rather than computing an id from the enum.
    for (int s = 0; s < kPrimitiveShapeCount; ++s) {
        primitives_[s] = Shape(ShapeParams{static_cast<PrimitiveShape>(s)});
        if (!primitives_[s]) {
            error = "cannot build the primitive meshes";
            return false;
        }
    }
    // GL keeps an error flag until it is read, so this one check covers the calls above, and also
    // any error still pending from before Init.
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    return true;
}

// Equal keys return the mesh already made, so parts with the same rounded proportions share one id
// and can share a batch. A failure returns 0 and is not remembered, so the next request tries
// again.
MeshId Renderer::Shape(const ShapeParams& params) {
    const std::uint64_t key = params.Key();
    if (const auto it = shapes_.find(key); it != shapes_.end()) return it->second;
    const MeshId id = AddMesh(Primitives::Make(params));
    if (!id) return 0;
    // The plane is the one open shape. DrawShadows reads this flag to decide whether back faces
    // may be dropped.
    meshes_[id - 1].closed = params.shape != PrimitiveShape::Plane;
    if (params.IsRound()) {
        // Added after the full mesh, so the plain shapes' ids stay in order.
        if (const MeshId coarse = AddMesh(Primitives::Make(params, true))) {
            // Indexed afresh rather than through a saved reference: the second AddMesh may have
            // moved the vector's storage. If the coarse mesh fails, the full one is still returned
            // and used.
            meshes_[id - 1].coarse = coarse;
            meshes_[coarse - 1].closed = true;
        }
    }
    shapes_.emplace(key, id);
    return id;
}

// Packs four choices into one number, worth 18 for each shadow kind, 6 for each texture mode, 3
// for point lights and 1 for each fog mode. Kind 3, texture mode 2, lights on and fog 1 give 54 +
// 12 + 3 + 1 = 70. kMeshVariants must cover kShadowTapKinds * 18, and any new choice must be added
// to the unpacking in MeshProgram as well.
int Renderer::MeshVariant(int shadowTaps, int texMode, bool pointLights, int fogMode) {
    return ((std::clamp(shadowTaps, 0, kShadowTapKinds - 1) * 3 + std::clamp(texMode, 0, 2)) * 2 +
            (pointLights ? 1 : 0)) * 3 + std::clamp(fogMode, 0, 2);
}

// Returns the cached program or builds it on first request. A failed build is remembered, so it is
// logged once instead of being recompiled for every batch. The pointer stays owned by
// meshPrograms_; null means out of range or broken.
const GlProgram* Renderer::MeshProgram(int variant) {
    if (variant < 0 || variant >= kMeshVariants) return nullptr;
    if (meshPrograms_[variant] || meshProgramFailed_[variant]) return meshPrograms_[variant].get();
    // Undoes MeshVariant digit by digit: 70 gives fog 70 % 3 = 1, points 23 % 2 = 1, texture 11 %
    // 3 = 2 and kind 70 / 18 = 3.
    const int fog = variant % 3, points = variant / 3 % 2, tex = variant / 6 % 3, kind = variant / 18;
    // Kind 0 has no shadow map, 1 one compare, 2..4 a kernel of that many taps a side.
    const std::string defines = "#define SHADOW_TAPS " + std::to_string(kind) + "\n#define TEX_MODE " +
                                std::to_string(tex) + "\n#define POINT_LIGHTS " + std::to_string(points) +
                                "\n#define FOG_MODE " + std::to_string(fog) + "\n";
    std::string error;
    meshPrograms_[variant] = GlProgram::Build("mesh", shaders::kMeshVert, defines + shaders::kMeshFrag, error);
    if (!meshPrograms_[variant]) {
        meshProgramFailed_[variant] = true;
        Log::Write(error);
        return nullptr;
    }
    const GlProgram& p = *meshPrograms_[variant];
    // Uniforms belong to a program and can be set only while it is in use. These texture units
    // never change, so once at build time is enough; DrawMeshes binds the surface texture to unit
    // 0 and the shadow map to unit 1.
    p.Use();
    glUniform1i(p.Uniform("uTex"), 0);
    glUniform1i(p.Uniform("uShadowMap"), 1);
    return &p;
}

// Makes the variant current and sends it the frame's shared uniforms on its first use in that
// frame. meshUniforms_ must be complete and frameNumber_ advanced before the first call;
// DrawMeshes does both. Null means the variant did not build.
const GlProgram* Renderer::UseMeshProgram(int variant) {
    const GlProgram* prog = MeshProgram(variant);
    if (!prog) return nullptr;
    const GlProgram& p = *prog;
    p.Use();
    // A program keeps its uniforms while others are in use, so coming back to it within the same
    // frame needs only the switch.
    if (meshProgramFrame_[variant] == frameNumber_) return prog;
    meshProgramFrame_[variant] = frameNumber_;
    const MeshUniforms& u = meshUniforms_;
    SetMat4(p.Uniform("uViewProj"), u.viewProj);
    SetMat4(p.Uniform("uLightViewProj"), u.lightViewProj);
    glUniform3f(p.Uniform("uLightDir"), u.lightDir.x, u.lightDir.y, u.lightDir.z);
    SetColor3(p.Uniform("uLightColor"), u.lightColor, u.lightIntensity);
    SetColor3(p.Uniform("uAmbient"), u.ambient);
    SetColor3(p.Uniform("uGroundAmbient"), u.groundAmbient);
    SetColor3(p.Uniform("uWindowLight"), u.windowLight);
    glUniform3f(p.Uniform("uCameraPos"), u.cameraPos.x, u.cameraPos.y, u.cameraPos.z);
    SetColor3(p.Uniform("uFogColor"), u.fogColor);
    glUniform3f(p.Uniform("uFogParams"), u.fogParams.x, u.fogParams.y, u.fogParams.z);
    glUniform1f(p.Uniform("uShadowStrength"), u.shadowStrength);
    glUniform1i(p.Uniform("uShadowFilter"), u.shadowFilter);
    glUniform1f(p.Uniform("uShadowTexel"), u.shadowTexel);
    // The count also decides the POINT_LIGHTS part of the variant, so a frame without lights uses
    // programs that need none of this. All eight slots are sent each time, the unused ones zeroed
    // by SelectPointLights.
    if (u.pointCount > 0) {
        glUniform1i(p.Uniform("uPointCount"), u.pointCount);
        glUniform4fv(p.Uniform("uPointPos"), 8, u.pointPos.data());
        glUniform3fv(p.Uniform("uPointColor"), 8, u.pointColor.data());
    }
    return prog;
}

// Frees the objects held as raw GL names. Programs and textures sit in owning pointers and are
// released after this body, together with the other members.
Renderer::~Renderer() {
    for (const GpuMesh& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteBuffers(1, &particleQuadVbo_);
    glDeleteBuffers(1, &particleVbo_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
    if (sceneColor_) glDeleteTextures(1, &sceneColor_);
    if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
}

// Checks the mesh, computes its bounding sphere and uploads it, returning its position in meshes_
// plus one, or 0 if rejected. The checks come before any GL object is created, so a rejected mesh
// leaves nothing to free.
MeshId Renderer::AddMesh(const MeshData& mesh) {
    if (mesh.vertices.empty() || mesh.indices.empty() || mesh.indices.size() % 3 != 0) {
        Log::Write("mesh rejected: it needs vertices and a whole number of triangles");
        return 0;
    }
    // An index past the end would make the GPU read outside the vertex buffer.
    for (const std::uint32_t i : mesh.indices)
        if (i >= mesh.vertices.size()) {
            Log::Write("mesh rejected: index " + std::to_string(i) + " is past its " +
                       std::to_string(mesh.vertices.size()) + " vertices");
            return 0;
        }
    GpuMesh g;
    // The sphere is centred on the bounding box and reaches the farthest vertex. It is not always
    // the tightest, but it holds every vertex, which culling needs. For the unit cube the centre
    // is 0 and the radius sqrt(0.75), about 0.87. Starting from the first vertex rather than the
    // origin keeps off-centre meshes tight.
    Vec3 lo = mesh.vertices[0].position, hi = lo;
    for (const Vertex& v : mesh.vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    g.centre = (lo + hi) * 0.5f;
    for (const Vertex& v : mesh.vertices) g.radius = std::max(g.radius, Distance(v.position, g.centre));
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    // The vertex array records the buffer bound at each glVertexAttribPointer call, so g.vbo must
    // be bound before the pointers are set.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    // The index buffer's binding is itself part of the vertex array, so it is made while g.vao is
    // bound. Draws then need to bind only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    // Divisor 1 advances these once per instance instead of once per vertex. Their pointers are
    // left unset, so BindInstances must run before the mesh is drawn.
    for (GLuint a = kModel0; a <= kSpecular; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(mesh.indices.size());
    meshes_.push_back(g);
    return static_cast<MeshId>(meshes_.size());
}

// textures_ and mappings_ grow together, so id - 1 indexes both. A bitmap that yields no texture
// adds to neither and returns 0.
TextureId Renderer::AddTexture(const Bitmap& image, const TextureMapping& mapping) {
    auto tex = Texture::FromBitmap(image);
    if (!tex) return 0;
    textures_.push_back(std::move(tex));
    mappings_.push_back(mapping);
    return static_cast<TextureId>(textures_.size());
}

GLuint Renderer::TextureHandle(TextureId id) const {
    if (id == 0 || id > textures_.size()) return white_->Handle();
    return textures_[id - 1]->Handle();
}

Mat4 Renderer::ViewProjection(const RenderCamera& camera, float aspect) {
    const float nearPlane = std::max(camera.nearPlane, 1e-4f);
    const float farPlane = std::max(camera.farPlane, nearPlane * 2.0f);
    const float fov = std::clamp(camera.fovY, 1.0f, 179.0f);
    return Mat4::Perspective(fov, aspect, nearPlane, farPlane) *
           Mat4::View(camera.position, camera.rotation.Normalized());
}

// Distance from the camera past which an instance is lost in fog and can be skipped. Infinity
// means the fog hides nothing.
float Renderer::FogCullDistance(const Fog& fog) {
    switch (fog.mode) {
        case FogMode::None: break;
        case FogMode::Linear:
            // The two tests together pick out NaN, which fails both and falls through to infinity.
            // A negative end returns 0, which leaves just the instances whose bounding sphere
            // contains the camera.
            if (fog.end >= 0) return fog.end;
            if (fog.end < 0) return 0.0f;
            break;  // not a number: cull nothing rather than everything
        // Solves exp(-density * d) = 1/512 for d. The default density of 0.01 gives 6.24 / 0.01,
        // about 624 metres, which is beyond the default far plane. A zero, negative or NaN density
        // culls nothing.
        case FogMode::Exponential:
            // Past this the surface keeps under 1/512 of its own colour: pure fog to the eye.
            if (fog.density > 0) return std::log(512.0f) / fog.density;
            break;
    }
    return std::numeric_limits<float>::infinity();
}

// Fills batches_, shadowBatches_ and instanceData_ from the frame's instances: filter, pick the
// level of detail, sort, then merge neighbours. `height` is that of the view really drawn, so a
// reduced resolution switches to coarse meshes sooner. A null lightViewProj means no shadow pass.
void Renderer::BuildBatches(const RenderFrame& frame, const Mat4& viewProj, const Mat4* lightViewProj,
                            int height) {
    std::vector<Item>& mainItems = mainItems_;
    std::vector<Item>& shadowItems = shadowItems_;
    mainItems.clear();
    shadowItems.clear();
    const float fogLimit = FogCullDistance(frame.fog);
    const Frustum view(viewProj);
    // Without a light matrix this is just a valid placeholder; the shadow test below checks the
    // pointer before using it.
    const Frustum light(lightViewProj ? *lightViewProj : viewProj);
    const Vec3 forward = frame.camera.rotation.Normalized() * Vec3::Forward();
    // Screen pixels covered by one metre seen one metre away.
    const float pixelsPerMetre =
        0.5f * static_cast<float>(height) / std::tan(0.5f * std::clamp(frame.camera.fovY, 1.0f, 179.0f) * kDeg2Rad);
    for (std::size_t i = 0; i < frame.instances.size(); ++i) {
        const DrawInstance& d = frame.instances[i];
        // Unknown ids and broken matrices are dropped before meshes_ is indexed, so every batch
        // made below names an existing mesh.
        if (d.mesh == 0 || d.mesh > meshes_.size() || !Finite(d.model)) {
            ++stats_.skippedInstances;
            continue;
        }
        const GpuMesh& m = meshes_[d.mesh - 1];
        const Vec3 centre = d.model.TransformPoint(m.centre);
        // The longest transformed axis scales the sphere, so it still encloses a mesh stretched
        // unevenly: a scale of (1, 4, 1) makes the radius four times larger.
        const float scale = std::max({d.model.TransformVector({1, 0, 0}).Length(),
                                      d.model.TransformVector({0, 1, 0}).Length(),
                                      d.model.TransformVector({0, 0, 1}).Length()});
        const float radius = m.radius * scale;
        // An alpha within a thousandth of 1 counts as opaque, so rounding does not push solid
        // parts into the sorted, blended pass.
        const bool transparent = d.material.baseColor.a < 0.999f;
        // Unknown texture ids become 0 here, so those instances batch with the untextured ones.
        const TextureId tex = d.material.texture <= textures_.size() ? d.material.texture : 0;
        // At 720 pixels high and 60 degrees, pixelsPerMetre is 360 / tan(30°), about 624. A radius
        // of 0.5 then covers 312 pixels at one metre and drops under 12 beyond about 26 metres,
        // where the coarse mesh takes over. Comparing against a product avoids dividing by a
        // distance that may be zero.
        const float distance = Distance(centre, frame.camera.position);
        // Both passes take the coarse mesh: the shadow is seen from as far away as its caster.
        const bool small = m.coarse && radius * pixelsPerMetre < kCoarseBelowPixels * std::max(distance, 1e-3f);
        // Depth is measured along the view direction, not as straight distance, and is negative
        // behind the camera. The item carries the chosen mesh, so full and coarse versions of a
        // shape form separate batches.
        const Item item{small ? m.coarse : d.mesh, tex, d.castShadows, transparent,
                        Dot(centre - frame.camera.position, forward), static_cast<int>(i)};
        // `distance - radius` is the nearest point of the sphere, so a large object stays until
        // all of it is past the fog limit.
        if (view.IntersectsSphere(centre, radius) && distance - radius < fogLimit)
            mainItems.push_back(item);
        else
            ++stats_.culledInstances;
        // Tested apart from the camera's view, because a caster off screen or deep in fog can
        // still throw its shadow into sight. Such an instance counts as culled and is drawn in the
        // shadow pass all the same.
        if (lightViewProj && d.castShadows && !transparent && light.IntersectsSphere(centre, radius))
            shadowItems.push_back(item);
    }
    // Opaque grouped by state, near first so hidden fragments fail the depth test early; blended
    // ones after, far to near.
    std::sort(mainItems.begin(), mainItems.end(), [](const Item& a, const Item& b) {
        // DrawMeshes stops its depth pass at the first transparent batch and draws the sky there,
        // so opaque items must all come first.
        if (a.transparent != b.transparent) return !a.transparent;
        // Blending depends on order, so depth alone decides here; equal meshes merge only when
        // they happen to be neighbours.
        if (a.transparent) return a.depth > b.depth;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.texture != b.texture) return a.texture < b.texture;
        return a.depth < b.depth;
    });
    std::sort(shadowItems.begin(), shadowItems.end(),
              [](const Item& a, const Item& b) { return a.mesh < b.mesh; });

    // Both passes share one array, with `k` running on from the first emit into the second. With
    // 10 main and 4 shadow items, the shadow instances fill entries 10 to 13.
    instanceData_.resize(mainItems.size() + shadowItems.size());
    std::size_t k = 0;
    // The shadow pass draws depth alone: one batch per mesh, whatever the texture.
    auto emit = [&](const std::vector<Item>& items, std::vector<Batch>& batches, bool depthOnly) {
        batches.clear();
        for (const Item& it : items) {
            const DrawInstance& d = frame.instances[it.index];
            InstanceData& out = instanceData_[k];
            std::copy(std::begin(d.model.m), std::end(d.model.m), out.model);
            NormalMatrix(d.model, out.normal);
            // Colour, emission and highlight travel with each instance, so parts that differ only
            // in these still share a draw call.
            const Color& c = d.material.baseColor;
            out.color[0] = c.r; out.color[1] = c.g; out.color[2] = c.b; out.color[3] = c.a;
            out.emissive[0] = d.material.emissive.x;
            out.emissive[1] = d.material.emissive.y;
            out.emissive[2] = d.material.emissive.z;
            out.specular[0] = d.material.specular;
            out.specular[1] = d.material.shininess;
            // Only the latest batch is compared, so merging works on runs and depends on the
            // sorting above. Meshes 1, 1, 4 with the same texture become one batch with first 0
            // and count 2, and another with first 2 and count 1.
            Batch* last = batches.empty() ? nullptr : &batches.back();
            if (last && last->mesh == it.mesh &&
                (depthOnly || (last->texture == it.texture && last->transparent == it.transparent)))
                ++last->count;
            else
                batches.push_back({it.mesh, it.texture, it.castShadows, it.transparent, static_cast<int>(k), 1});
            ++k;
        }
    };
    emit(mainItems, batches_, false);
    emit(shadowItems, shadowBatches_, true);
    stats_.instances = static_cast<int>(mainItems.size());
}

// Must run after BuildBatches and before any draw. The capacity never shrinks and at least doubles
// when it grows: from 1000 bytes, a need of 1100 gives 2000 and a need of 5000 gives 5000.
void Renderer::UploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const std::size_t bytes = instanceData_.size() * sizeof(InstanceData);
    if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    // Orphaning the buffer lets the driver keep drawing last frame's data without a stall.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instanceData_.data());
}

// Leaves the mesh's vertex array bound and ready to draw from instance `first`. The vertex array
// remembers its last pointers, so each batch must call this, even for a mesh just drawn: its
// shadow and main batches lie in different parts of the buffer.
void Renderer::BindInstances(const GpuMesh& mesh, int first) const {
    // No base-instance draws in GL 3.3 / ES 3.0: point the instance attributes at the batch instead.
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei stride = sizeof(InstanceData);
    // With a buffer bound, the pointer argument is a byte offset into it. Each model column is
    // four floats, so column 2 starts 32 bytes into the matrix; a normal column is three floats,
    // or 12 bytes.
    const std::size_t base = static_cast<std::size_t>(first) * sizeof(InstanceData);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(kModel0 + c, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(InstanceData, model) + c * 16));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(kNormal0 + c, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(InstanceData, normal) + c * 12));
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
    glVertexAttribPointer(kEmissive, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(InstanceData, emissive)));
    glVertexAttribPointer(kSpecular, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(InstanceData, specular)));
}

// Creates the names once and reallocates the storage whenever the size changes. Setting it up
// leaves framebuffer 0 bound, so Render saves the caller's framebuffer beforehand.
void Renderer::EnsureShadowMap(int size) {
    if (shadowTex_ && shadowSize_ == size) return;
    if (!shadowTex_) {
        glGenTextures(1, &shadowTex_);
        glGenFramebuffers(1, &shadowFbo_);
    }
    shadowSize_ = size;
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With compare mode on, a lookup returns how much of the sample passes the depth test instead
    // of the depth itself. Linear filtering then blends the results of neighbouring texels, which
    // softens the edge within a single lookup.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // There is no colour attachment, so drawing and reading colour are switched off; desktop GL
    // 3.3 would otherwise report the framebuffer as incomplete.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Write("shadow map framebuffer is incomplete; shadows may be missing");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Offscreen target for a reduced resolution, reallocated when the view's size changes. It leaves
// its framebuffer bound only when it does that work, so Render binds the one it wants afterwards
// either way.
void Renderer::EnsureSceneTarget(int width, int height) {
    if (sceneFbo_ && sceneWidth_ == width && sceneHeight_ == height) return;
    if (!sceneFbo_) {
        glGenFramebuffers(1, &sceneFbo_);
        glGenTextures(1, &sceneColor_);
        glGenRenderbuffers(1, &sceneDepth_);
    }
    sceneWidth_ = width;
    sceneHeight_ = height;
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Write("scaled scene framebuffer is incomplete; the view may be missing");
}

// Builds the light's orthographic view over the shadowed square. It reads shadowSize_, so
// EnsureShadowMap must run first. With the default 60 metres the half-width is 30, and the
// square's centre lies 18 metres ahead of the camera.
Mat4 Renderer::LightMatrix(const RenderFrame& frame) const {
    const float radius = std::max(frame.shadows.distance, 1.0f) * 0.5f;
    Vec3 dir = frame.light.direction.Normalized();
    // A unit vector has squared length 1, so anything under a half had no usable direction and the
    // light falls straight down. DrawMeshes applies the same rule, which keeps shading and shadows
    // in agreement.
    if (dir.SqrLength() < 0.5f) dir = Vec3{0, -1, 0};
    // The shadowed square sits mostly ahead of the camera, where the eye looks.
    const Vec3 forward = frame.camera.rotation.Normalized() * Vec3::Forward();
    const Vec3 centre = frame.camera.position + forward * (radius * 0.6f);
    // Placed at the origin and only rotated, so the texel grid below stays fixed in the world
    // instead of moving with the camera.
    const Mat4 lightView = Mat4::View(Vec3::Zero(), Quat::LookRotation(dir));
    Vec3 c = lightView.TransformPoint(centre);
    // Moving the square in whole texels stops shadow edges crawling as the camera moves.
    const float texel = 2.0f * radius / static_cast<float>(std::max(shadowSize_, 1));
    // At 60 metres over 1024 texels a texel is about 0.0586 metres, so 1.0 snaps down to 17
    // texels, or 0.996. Depth needs no snapping, as it does not move shadow edges sideways.
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // Reaches 150 metres past the square's half-width both ways along the light, so tall or
    // distant casters between the sun and the square are still recorded.
    const float depth = radius + 150.0f;
    return Mat4::Orthographic(c.x - radius, c.x + radius, c.y - radius, c.y + radius, c.z - depth, c.z + depth) *
           lightView;
}

// Draws the whole frame into the framebuffer bound on entry and leaves that one bound. Sizes below
// 1, as from a minimised window, are raised to 1 so the aspect ratio never divides by zero.
void Renderer::Render(const RenderFrame& frame, int width, int height) {
    stats_ = {};
    width = std::max(width, 1);
    height = std::max(height, 1);
    GLint target = 0;  // where the caller wants the frame: the window, or a capture's framebuffer
    // Must be read before the shadow and scene steps, which bind framebuffers of their own.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    // std::clamp lets NaN through, hence the separate test. A scale of 0.6 turns 1280x720 into
    // 768x432, 36 % of the pixels.
    const float scale = std::isfinite(quality_.resolutionScale) ? std::clamp(quality_.resolutionScale, 0.25f, 1.0f) : 1.0f;
    const bool scaled = scale < 0.999f;
    const int viewWidth = scaled ? std::max(1, static_cast<int>(std::lround(width * scale))) : width;
    const int viewHeight = scaled ? std::max(1, static_cast<int>(std::lround(height * scale))) : height;
    // Taken from the full size, not the rounded view size, so the picture has the right
    // proportions after it is stretched back.
    const float aspect = static_cast<float>(width) / height;
    const Mat4 viewProj = ViewProjection(frame.camera, aspect);
    const bool shadows = quality_.shadows && frame.shadows.enabled && frame.shadows.strength > 0;
    Mat4 lightViewProj;
    if (shadows) {
        // The size must be settled before LightMatrix, which snaps to the map's texels.
        EnsureShadowMap(std::clamp(quality_.shadowMapSize, 256, 4096));
        lightViewProj = LightMatrix(frame);
    }
    BuildBatches(frame, viewProj, shadows ? &lightViewProj : nullptr, viewHeight);
    UploadInstances();
    if (shadows) DrawShadows(frame, lightViewProj);

    if (scaled) EnsureSceneTarget(viewWidth, viewHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, scaled ? sceneFbo_ : static_cast<GLuint>(target));
    glViewport(0, 0, viewWidth, viewHeight);
    // glClear obeys the depth mask, so with writes off the old depth would survive the clear.
    glDepthMask(GL_TRUE);
    glClearColor(frame.sky.horizon.r, frame.sky.horizon.g, frame.sky.horizon.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawMeshes(frame, viewProj, lightViewProj, shadows, aspect);
    DrawParticles(frame, viewProj);
    glBindVertexArray(0);
    if (scaled) {
        // Stretches the reduced view over the caller's target with smoothing. Just colour is
        // copied, so the target's own depth buffer does not hold the scene.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
        glBlitFramebuffer(0, 0, viewWidth, viewHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        // Gives the caller a full-size viewport, so what it draws next is not confined to the
        // reduced area.
        glViewport(0, 0, width, height);
    }
}

// Fills the shadow map from shadowBatches_, using the map's own viewport. It leaves shadowFbo_
// bound; Render binds the scene's target and viewport next.
void Renderer::DrawShadows(const RenderFrame&, const Mat4& lightViewProj) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    // A closed mesh's faces turned away from the light always lie behind its lit ones, so they can
    // go without changing the map; thin and open meshes keep both sides so they still cast.
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    // Pushes the stored depth slightly away from the light, and more on steep slopes, so that
    // rounding does not make a lit surface shadow itself.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    shadowProgram_->Use();
    SetMat4(shadowProgram_->Uniform("uLightViewProj"), lightViewProj);
    for (const Batch& b : shadowBatches_) {
        const GpuMesh& m = meshes_[b.mesh - 1];
        if (m.closed) glEnable(GL_CULL_FACE);
        else glDisable(GL_CULL_FACE);
        BindInstances(m, b.first);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
        ++stats_.drawCalls;
        stats_.triangles += static_cast<long long>(m.indexCount / 3) * b.count;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_CULL_FACE);
}

// Runs once per frame, from DrawMeshes: before the first blended batch, or after the last batch if
// none blends. It changes the program, culling and blending, which the caller must set again
// before drawing more meshes.
void Renderer::DrawSky(const RenderFrame& frame, float aspect) {
    // At the far plane, tested but not written: fills only what geometry left empty.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // A cloud share that is not finite counts as none, which also selects the program without
    // clouds.
    const float clouds = std::isfinite(frame.sky.clouds) ? std::clamp(frame.sky.clouds, 0.0f, 1.0f) : 0.0f;
    const GlProgram& p = clouds > 0.0f ? *skyProgram_ : *clearSkyProgram_;
    p.Use();
    // Rotation only, so the sky never moves with the camera.
    RenderCamera still = frame.camera;
    still.position = Vec3::Zero();
    // The inverse turns points on the screen back into view directions. It comes from the same
    // ViewProjection as the scene, so sky and geometry line up.
    const Mat4 inv = ViewProjection(still, aspect).Inverse();
    SetMat4(p.Uniform("uInvViewProj"), inv);
    SetColor3(p.Uniform("uTop"), frame.sky.top);
    SetColor3(p.Uniform("uHorizon"), frame.sky.horizon);
    SetColor3(p.Uniform("uGround"), frame.sky.ground);
    // The light's direction is the way it travels, so the sun stands the opposite way.
    const Vec3 sun = -frame.light.direction.Normalized();
    glUniform3f(p.Uniform("uSunDir"), sun.x, sun.y, sun.z);
    SetColor3(p.Uniform("uSunColor"), frame.light.color, frame.sky.sun ? 1.0f : 0.0f);
    glUniform1f(p.Uniform("uClouds"), clouds);
    glBindVertexArray(emptyVao_);
    // No vertex data is bound; the vertex shader has to place the three corners from their numbers
    // alone.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    stats_.triangles += 1;
    // The blended batches and DrawParticles set no depth function of their own and rely on this
    // one.
    glDepthFunc(GL_LESS);
}

// Lays down opaque depth, shades the opaque batches, draws the sky and then blends the transparent
// ones, all from the order BuildBatches gave batches_. The shared uniforms are gathered first,
// since UseMeshProgram sends them as each variant comes into use.
void Renderer::DrawMeshes(const RenderFrame& frame, const Mat4& viewProj, const Mat4& lightViewProj,
                          bool shadows, float aspect) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // left-handed frame: outward faces wind clockwise on screen
    glDisable(GL_BLEND);

    // Marks every program's uniforms as out of date; without it they would keep the previous
    // frame's camera and lights.
    ++frameNumber_;
    MeshUniforms& u = meshUniforms_;
    u.viewProj = viewProj;
    u.lightViewProj = lightViewProj;
    u.lightDir = frame.light.direction.Normalized();
    if (u.lightDir.SqrLength() < 0.5f) u.lightDir = Vec3{0, -1, 0};
    u.cameraPos = frame.camera.position;
    u.lightColor = frame.light.color;
    u.lightIntensity = std::max(frame.light.intensity, 0.0f);
    u.ambient = frame.ambient;
    u.groundAmbient = frame.groundAmbient;
    u.windowLight = frame.windowLight;
    u.fogColor = frame.fog.color;
    u.fogParams = {frame.fog.start, frame.fog.end, std::max(frame.fog.density, 0.0f)};
    u.shadowStrength = std::clamp(frame.shadows.strength, 0.0f, 1.0f);
    // The radius also picks the shader's shadow kind below: 0 gives a single compare, 1 two taps a
    // side and 2 three, up to the last kind.
    u.shadowFilter = std::clamp(quality_.shadowFilter, 0, 8);
    u.shadowTexel = 1.0f / static_cast<float>(std::max(shadowSize_, 1));
    // Must come before `points` is read, as it sets pointCount.
    SelectPointLights(frame);
    // The features every batch of this frame shares; the texture's kind is per batch.
    const int shadowTaps = !shadows ? 0 : u.shadowFilter == 0 ? 1 : std::min(u.shadowFilter + 1, kShadowTapKinds - 1);
    const int fogMode = std::clamp(static_cast<int>(frame.fog.mode), 0, 2);
    const bool points = u.pointCount > 0;
    // Unit 0 is made active again afterwards because the batch loop binds its textures to
    // whichever unit is active.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex_ : 0);
    glActiveTexture(GL_TEXTURE0);

    // Depth of everything opaque first: on a software rasteriser the lit shader is the frame's
    // main cost, and streets, kerbs and buildings stack several layers deep on most pixels.
    depthProgram_->Use();
    SetMat4(depthProgram_->Uniform("uViewProj"), viewProj);
    // Colour writes are off, so this pass fills the depth buffer alone.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (const Batch& b : batches_) {
        if (b.transparent) break;  // sorted after the opaque ones
        const GpuMesh& m = meshes_[b.mesh - 1];
        BindInstances(m, b.first);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
        ++stats_.drawCalls;
        stats_.triangles += static_cast<long long>(m.indexCount / 3) * b.count;
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The lit pass draws the same surfaces at the depth already stored, so equal must pass. That
    // needs the depth and mesh vertex shaders to compute exactly the same positions. Writes stay
    // off because the opaque depth is already final.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);

    bool blending = false;
    GLuint boundTex = 0;
    // The largest id serves as "nothing sent yet", since 0 is a real value here: no texture.
    TextureId boundId = std::numeric_limits<TextureId>::max();
    int current = -1;  // the lit variant in use
    const GlProgram* p = nullptr;
    for (const Batch& b : batches_) {
        if (b.transparent && !blending) {
            // The sky goes in between: after the opaque pass it only shades uncovered pixels, and
            // blended geometry must land on top of it.
            DrawSky(frame, aspect);
            // The sky put its own program in use, so the next batch must switch back even if its
            // variant is unchanged.
            current = -1;
            glEnable(GL_CULL_FACE);
            blending = true;
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        const GLuint tex = TextureHandle(b.texture);
        if (tex != boundTex) {
            glBindTexture(GL_TEXTURE_2D, tex);
            boundTex = tex;
        }
        const bool textured = b.texture && b.texture <= mappings_.size();
        const TextureMapping none;
        const TextureMapping& map = textured ? mappings_[b.texture - 1] : none;
        // Laid by world position only with a sane tile; the shader divides by it.
        const bool world = map.tileWidth > 1e-3f && map.tileHeight > 1e-3f;
        // Texture mode 0 is plain colour, 1 a texture without a usable tile size and 2 one laid by
        // world position. The shadow, point-light and fog parts are the same for the whole frame.
        const int variant = MeshVariant(shadowTaps, !textured ? 0 : world ? 2 : 1, points, fogMode);
        if (variant != current) {
            p = UseMeshProgram(variant);
            current = variant;
            // The tile and glow uniforms belong to the program, so a new program needs them again
            // even when the texture stays the same.
            boundId = std::numeric_limits<TextureId>::max();
        }
        // A variant that did not build skips its batches and leaves the rest of the frame to draw.
        if (!p) continue;
        if (b.texture != boundId) {
            // Sent as repeats per unit of length: a tile 2 wide becomes 0.5. Zero stands for no
            // world tiling.
            glUniform2f(p->Uniform("uTexTile"), world ? 1.0f / map.tileWidth : 0.0f, world ? 1.0f / map.tileHeight : 0.0f);
            glUniform1i(p->Uniform("uGlowMask"), map.glowMask ? 1 : 0);
            boundId = b.texture;
        }
        const GpuMesh& m = meshes_[b.mesh - 1];
        BindInstances(m, b.first);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
        ++stats_.drawCalls;
        stats_.triangles += static_cast<long long>(m.indexCount / 3) * b.count;
    }
    // No blended batch came up in the loop, so the sky has not been drawn yet.
    if (!blending) DrawSky(frame, aspect);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
}

// Copies the effect lights chosen for this camera position into the shader's slots. The count is 0
// when the frame has no pool or the quality setting turns point lights off.
void Renderer::SelectPointLights(const RenderFrame& frame) {
    std::array<PointLight, LightPool::kDrawn> chosen;
    const std::size_t n = frame.lights && quality_.pointLights ? frame.lights->Select(frame.camera.position, chosen) : 0;
    static_assert(LightPool::kDrawn == 8, "the mesh shader has eight point-light slots");
    MeshUniforms& u = meshUniforms_;
    // Clears what the last frame left, so slots past the count are sent as zeros.
    u.pointPos.fill(0.0f);
    u.pointColor.fill(0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const PointLight& l = chosen[i];
        // Brightness is multiplied into the colour, and a negative one is raised to 0 so that a
        // light cannot darken the scene.
        const float k = std::max(l.Brightness(), 0.0f);
        // Four floats a light for position and radius, three for colour: light 2 starts at
        // pointPos[8] and pointColor[6].
        float* pos = &u.pointPos[i * 4];
        float* color = &u.pointColor[i * 3];
        pos[0] = l.position.x; pos[1] = l.position.y; pos[2] = l.position.z; pos[3] = l.radius;
        color[0] = l.color.r * k; color[1] = l.color.g * k; color[2] = l.color.b * k;
    }
    u.pointCount = static_cast<int>(n);
    stats_.pointLights = static_cast<int>(n);
}

// Draws each particle as a blended quad turned to the camera, in the order the system holds them.
// It needs the depth DrawMeshes left behind, so that geometry hides the particles behind it.
void Renderer::DrawParticles(const RenderFrame& frame, const Mat4& viewProj) {
    if (!frame.particles || frame.particles->Count() == 0) return;
    const auto& ps = frame.particles->Particles();
    particleData_.resize(ps.size() * 8);
    for (std::size_t i = 0; i < ps.size(); ++i) {
        const Particle& p = ps[i];
        float* o = &particleData_[i * 8];
        // Share of its life the particle has used, capped at 1 so the colour never runs past
        // endColor.
        const float t = std::min(p.age / p.life, 1.0f);
        const Color& a = p.color;
        const Color& b = p.endColor;
        const Color c{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
        o[0] = p.position.x; o[1] = p.position.y; o[2] = p.position.z; o[3] = p.size;
        // Alpha fades with age on top of the blend to endColor, so every particle ends invisible.
        // Halfway through, alpha 1 to 1 gives 0.5, and 1 to 0 gives 0.5 * 0.5 = 0.25.
        o[4] = c.r; o[5] = c.g; o[6] = c.b; o[7] = c.a * (1.0f - t);
    }
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    const std::size_t bytes = particleData_.size() * sizeof(float);
    // Grows by the same rule as the instance buffer, and reallocating each frame likewise avoids
    // waiting for the last frame's draw.
    if (bytes > particleCapacity_) particleCapacity_ = std::max(bytes, particleCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), particleData_.data());
    // Slots 1 and 2 here belong to the particle program and are unrelated to kNormal and kUv. Each
    // particle is 32 bytes: position and size first, colour from byte 16.
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);

    glEnable(GL_DEPTH_TEST);
    // Particles are tested against the scene but write no depth, so they do not cut holes in one
    // another.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    particleProgram_->Use();
    SetMat4(particleProgram_->Uniform("uViewProj"), viewProj);
    const Quat rot = frame.camera.rotation.Normalized();
    // The camera's own right and up axes span each quad, which keeps it facing the viewer whatever
    // the rotation.
    const Vec3 right = rot * Vec3::Right(), up = rot * Vec3::Up();
    glUniform3f(particleProgram_->Uniform("uRight"), right.x, right.y, right.z);
    glUniform3f(particleProgram_->Uniform("uUp"), up.x, up.y, up.z);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(ps.size()));
    ++stats_.drawCalls;
    stats_.triangles += 2 * static_cast<long long>(ps.size());
    // Depth writes go back on and blending off, so the state does not leak into whatever is drawn
    // next.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace ms::gfx
