/*
 * Collects a frame's rectangles, sprites and text as triangles on the CPU and draws them together
 * at the end. Begin clears the lists and sets the projection, the draw methods append six vertices
 * per quad, and End uploads the lot and issues one draw call per batch. Batches keep submission
 * order, so later quads blend over earlier ones. Text and plain rectangles both sample the glyph
 * atlas and can share a batch. Drawing outside a Begin and End pair is ignored.
 */
#include "platform/render/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/render/Mat4.h"
#include "platform/render/ShaderSources.h"

namespace ms::gfx {

namespace {

bool Usable(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h) && r.w > 0 &&
           r.h > 0;
}

}  // namespace

std::unique_ptr<UiRenderer> UiRenderer::Create(const std::string& fontPath, std::string& error) {
    std::unique_ptr<UiRenderer> ui(new UiRenderer());
    if (!ui->Init(fontPath, error)) return nullptr;
    return ui;
}

bool UiRenderer::Init(const std::string& fontPath, std::string& error) {
    font_ = Font::Load(fontPath, error);
    if (!font_) return false;
    if (!(program_ = GlProgram::Build("ui", shaders::kUiVert, shaders::kUiFrag, error))) return false;
    atlas_ = Texture::FromCoverage(font_->AtlasWidth(), font_->AtlasHeight(), font_->Atlas().data());
    atlasSerial_ = font_->AtlasSerial();
    program_->Use();
    glUniform1i(program_->Uniform("uTex"), 0);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(Vertex);
    // Slots 0 to 4 carry position, texture coordinates, colour, place within the quad and the cut
    // value, and must match the shader's inputs. The vertex array records this layout, so Flush
    // only has to bind it.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, lx)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, radial)));
    glBindVertexArray(0);
    return true;
}

UiRenderer::~UiRenderer() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
}

SpriteId UiRenderer::AddSprite(const Bitmap& image, bool smooth) {
    auto tex = Texture::FromBitmap(image, smooth, false);
    if (!tex) return 0;
    textures_.push_back(std::move(tex));
    // A whole image gets its own texture and the full 0 to 1 range. The id is the index plus one,
    // which leaves 0 free to mean no sprite.
    sprites_.push_back({textures_.size() - 1, 0, 0, 1, 1, 0, 0, image.Width(), image.Height(), true});
    return static_cast<SpriteId>(sprites_.size());
}

bool UiRenderer::ReplaceSprite(SpriteId sprite, const Bitmap& image, bool smooth) {
    if (sprite == 0 || sprite > sprites_.size() || !sprites_[sprite - 1].whole) return false;
    // The new texture is built before the old one is let go, so an empty image leaves the sprite
    // as it was.
    auto tex = Texture::FromBitmap(image, smooth, false);
    if (!tex) return false;
    Sprite& s = sprites_[sprite - 1];
    textures_[s.texture] = std::move(tex);
    s.width = image.Width();
    s.height = image.Height();
    return true;
}

SpriteId UiRenderer::LoadSprite(const std::string& path, std::string& error) {
    const auto image = Bitmap::Load(path, error);
    if (!image) return 0;
    return AddSprite(*image);
}

SpriteId UiRenderer::AddSpriteRegion(SpriteId sheet, int x, int y, int width, int height) {
    if (sheet == 0 || sheet > sprites_.size()) return 0;
    const Sprite base = sprites_[sheet - 1];
    const Texture& tex = *textures_[base.texture];
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > base.width || y + height > base.height)
        return 0;
    // The sheet may itself be a region, so its origin is added before dividing by the full texture
    // size. With x = 16 in a region starting at 64 on a texture 256 wide, px is 80 and u0 is
    // 0.3125.
    const int px = base.x + x, py = base.y + y;
    const float w = static_cast<float>(tex.Width()), h = static_cast<float>(tex.Height());
    sprites_.push_back(
        {base.texture, px / w, py / h, (px + width) / w, (py + height) / h, px, py, width, height, false});
    return static_cast<SpriteId>(sprites_.size());
}

void UiRenderer::Begin(const CanvasScaler& canvas) {
    vertices_.clear();
    batches_.clear();
    stats_ = {};
    pixelScale_ = canvas.Scale();
    font_->BeginFrame();
    begun_ = true;
    program_->Use();
    // Bottom and top are swapped so that y grows downward from the top left corner, in canvas
    // units.
    const Mat4 proj = Mat4::Orthographic(0, canvas.Width(), canvas.Height(), 0, -1, 1);
    glUniformMatrix4fv(program_->Uniform("uProj"), 1, GL_FALSE, proj.m);
}

void UiRenderer::Quad(const Rect& r, GLuint texture, float u0, float v0, float u1, float v1, const Color& c,
                      float lx1, float radial) {
    UvCorners uv;
    uv.u[0] = uv.u[3] = u0;
    uv.u[1] = uv.u[2] = u1;
    uv.v[0] = uv.v[1] = v0;
    uv.v[2] = uv.v[3] = v1;
    Quad(r, texture, uv, c, lx1, radial);
}

void UiRenderer::Quad(const Rect& r, GLuint texture, const UvCorners& uv, const Color& c, float lx1, float radial) {
    // Wholly transparent (a hidden joystick's touch area): blending would leave every pixel as it
    // was, and a software rasteriser still pays for each one.
    if (!(c.a > 0.0f)) return;
    // Only the last batch can grow: joining an earlier one with the same texture would change the
    // painting order. Quads with textures A, B, A therefore cost three draw calls.
    if (batches_.empty() || batches_.back().texture != texture)
        batches_.push_back({texture, static_cast<int>(vertices_.size()), 0});
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    // The two values before radial give the place within the quad, whatever part of the texture is
    // shown. They run from 0 to 1, except that a horizontal fill ends the first one at lx1.
    const Vertex tl{x0, y0, uv.u[0], uv.v[0], c.r, c.g, c.b, c.a, 0, 0, radial};
    const Vertex tr{x1, y0, uv.u[1], uv.v[1], c.r, c.g, c.b, c.a, lx1, 0, radial};
    const Vertex br{x1, y1, uv.u[2], uv.v[2], c.r, c.g, c.b, c.a, lx1, 1, radial};
    const Vertex bl{x0, y1, uv.u[3], uv.v[3], c.r, c.g, c.b, c.a, 0, 1, radial};
    vertices_.insert(vertices_.end(), {tl, tr, br, tl, br, bl});
    batches_.back().count += 6;
}

void UiRenderer::DrawRect(const Rect& rect, const Color& color, FillMode fill, float amount) {
    DrawSprite(rect, 0, color, fill, amount);
}

void UiRenderer::DrawSprite(const Rect& rect, SpriteId sprite, const Color& tint, FillMode fill, float amount) {
    if (!begun_ || !Usable(rect)) return;
    // An amount of 1.7 becomes 1, a full fill, while NaN or infinity becomes 0 and so draws
    // nothing in the modes that depend on it.
    amount = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
    if (fill != FillMode::None && fill != FillMode::Ellipse && amount <= 0.0f) return;
    GLuint tex = atlas_->Handle();
    float u0, v0, u1, v1;
    if (sprite != 0 && sprite <= sprites_.size()) {
        const Sprite& s = sprites_[sprite - 1];
        tex = textures_[s.texture]->Handle();
        u0 = s.u0; v0 = s.v0; u1 = s.u1; v1 = s.v1;
    } else {
        // Both 0 and an unknown id end up here as a flat rectangle: every corner samples the same
        // atlas point, so the colour does not vary across it.
        u0 = u1 = font_->WhiteUv().x;
        v0 = v1 = font_->WhiteUv().y;
    }
    Rect r = rect;
    float lx1 = 1.0f;
    float radial = -1.0f;
    if (fill == FillMode::Horizontal && amount < 1.0f) {
        // Cut the quad itself so the image is revealed, not squashed.
        r.w *= amount;
        // With amount 0.25 on a rect 200 wide, the quad is 50 wide, shows the left quarter of the
        // image and has lx1 at 0.25.
        u1 = u0 + (u1 - u0) * amount;
        lx1 = amount;
    } else if (fill == FillMode::Radial && amount < 1.0f) {
        radial = amount;
    } else if (fill == FillMode::Ellipse) {
        radial = kEllipseCut;
    }
    Quad(r, tex, u0, v0, u1, v1, tint, lx1, radial);
}

void UiRenderer::DrawSpriteUv(const Rect& rect, SpriteId sprite, const UvCorners& uv, const Color& tint, FillMode fill) {
    if (!begun_ || !Usable(rect) || sprite == 0 || sprite > sprites_.size()) return;
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(uv.u[i]) || !std::isfinite(uv.v[i])) return;
    const float radial = fill == FillMode::Ellipse ? kEllipseCut : -1.0f;
    Quad(rect, textures_[sprites_[sprite - 1].texture]->Handle(), uv, tint, 1.0f, radial);
}

void UiRenderer::DrawText(std::string_view text, const Rect& box, float size, const Color& color,
                          TextAlign align, const Color& outline) {
    if (!begun_ || text.empty() || !std::isfinite(box.x) || !std::isfinite(box.y)) return;
    glyphs_.clear();
    font_->Layout(text, box, size, align, pixelScale_, glyphs_);
    if (outline.a > 0.0f) {
        // Eight copies a whole number of pixels out, so the rim stays as crisp as the glyphs.
        const float d = std::max(1.0f, std::round(size * pixelScale_ / 14.0f)) / pixelScale_;
        // The offset is in canvas units: size 28 at scale 1.5 gives 3 pixels, so d is 2. Small
        // text still gets a full pixel.
        static constexpr float kDirs[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
        for (const auto& dir : kDirs)
            for (const GlyphQuad& g : glyphs_)
                Quad({g.rect.x + dir[0] * d, g.rect.y + dir[1] * d, g.rect.w, g.rect.h}, atlas_->Handle(), g.u0, g.v0,
                     g.u1, g.v1, outline, 1.0f, -1.0f);
    }
    // The glyphs follow all the outline copies, so one letter's rim cannot cover its neighbour.
    for (const GlyphQuad& g : glyphs_)
        Quad(g.rect, atlas_->Handle(), g.u0, g.v0, g.u1, g.v1, color, 1.0f, -1.0f);
}

void UiRenderer::End() {
    if (!begun_) return;
    begun_ = false;
    Flush();
}

void UiRenderer::Flush() {
    // Glyphs rasterised while this frame was laid out reach the GPU before anything samples them.
    if (atlasSerial_ != font_->AtlasSerial()) {
        atlas_->UpdateCoverage(font_->Atlas().data());
        atlasSerial_ = font_->AtlasSerial();
    }
    if (vertices_.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour is weighted by source alpha, but alpha itself uses GL_ONE so that coverage adds up:
    // 0.5 drawn over an opaque pixel leaves 0.5 + 1 * 0.5 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_->Use();
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t bytes = vertices_.size() * sizeof(Vertex);
    if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
    // Passing null gives the buffer fresh storage each frame, so the driver need not wait for
    // draws still reading the previous contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& b : batches_) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        ++stats_.drawCalls;
        stats_.triangles += b.count / 3;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // Depth writes must come back on, because glClear obeys the depth mask and would otherwise
    // leave the depth buffer untouched. Depth testing and face culling stay off for whoever draws
    // next.
    glDepthMask(GL_TRUE);
}

}  // namespace ms::gfx
