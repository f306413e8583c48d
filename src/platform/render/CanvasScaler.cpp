/*
 * Derives one scale and the canvas size from the drawable size, and recomputes them whenever that
 * size is set.
 */
#include "platform/render/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace ms::gfx {

// A reference that is not positive falls back to 1280 or 720, so Update does not divide by zero.
CanvasScaler::CanvasScaler(float referenceWidth, float referenceHeight, float match)
    : referenceWidth_(referenceWidth > 0 ? referenceWidth : 1280),
      referenceHeight_(referenceHeight > 0 ? referenceHeight : 720),
      match_(std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 1.0f) {
    SetDrawableSize(static_cast<int>(referenceWidth_), static_cast<int>(referenceHeight_));
}

void CanvasScaler::SetDrawableSize(int width, int height) {
    drawableWidth_ = std::max(width, 1);
    drawableHeight_ = std::max(height, 1);
    Update();
}

void CanvasScaler::Update() {
    // Blending in log space keeps a half-way match symmetric between growing and shrinking.
    const float logW = std::log2(drawableWidth_ / referenceWidth_);
    const float logH = std::log2(drawableHeight_ / referenceHeight_);
    // A 2560x720 drawable with a 1280x720 reference gives logs 1 and 0; match 0.5 yields 2^0.5,
    // about 1.41, and a canvas of about 1810x509.
    scale_ = std::exp2(logW + (logH - logW) * match_);
    width_ = drawableWidth_ / scale_;
    height_ = drawableHeight_ / scale_;
}

Vec2 CanvasScaler::ToCanvas(Vec2 p) const { return {p.x / scale_, p.y / scale_}; }

Vec2 CanvasScaler::ToDrawable(Vec2 p) const { return {p.x * scale_, p.y * scale_}; }

}  // namespace ms::gfx
