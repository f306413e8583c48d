#pragma once

#include "platform/render/Rect.h"

namespace ms::gfx {

// Maps a HUD laid out for a reference resolution onto the real drawable. `match` blends between
// keeping the reference width (0) and keeping the reference height (1); the other axis grows or
// shrinks with the window's shape. Canvas units: origin top-left, y down.
class CanvasScaler {
public:
    CanvasScaler(float referenceWidth = 1280, float referenceHeight = 720, float match = 1.0f);

    // The drawable size in pixels; sizes of zero or less are treated as one pixel.
    void SetDrawableSize(int width, int height);

    float Scale() const { return scale_; }  // drawable pixels per canvas unit
    float Width() const { return width_; }  // canvas units
    float Height() const { return height_; }
    int DrawableWidth() const { return drawableWidth_; }
    int DrawableHeight() const { return drawableHeight_; }

    Vec2 ToCanvas(Vec2 drawablePixel) const;
    Vec2 ToDrawable(Vec2 canvasPoint) const;

private:
    void Update();

    float referenceWidth_;
    float referenceHeight_;
    float match_;
    int drawableWidth_ = 1280;
    int drawableHeight_ = 720;
    float scale_ = 1;
    float width_ = 1280;
    float height_ = 720;
};

}  // namespace ms::gfx
