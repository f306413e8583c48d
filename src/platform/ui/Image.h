#pragma once

#include "platform/core/AssetTypes.h"
#include "platform/core/Component.h"
#include "platform/ui/UiRect.h"

namespace ms {

// How much of an image shows.
enum class FillMethod {
    None = 0,        // the whole image (fillAmount is ignored)
    Horizontal = 1,  // a strip from the fillOrigin edge: 0 left, 1 right
    Radial360 = 2,   // a sweep around the centre from fillOrigin: 0 bottom, 1 right, 2 top, 3 left
};

// A HUD picture: a sprite (or a plain rectangle of `color` without one), tinted by `color`.
// Disabling the component hides it.
//
// fillAmount stays within 0..1. Scene data and test scripts write the registered field directly,
// so the value is brought into range at three points: SetFillAmount clamps on the way in, the
// creation hook and the late hook clamp whatever was written raw (so it reads in range by the end of
// that frame), and fillAmount() - what the renderer reads - clamps on the way out.
class Image : public Component {
    MS_COMPONENT(Image, Component)
public:
    static void Bind(TypeBuilder<Image>& t);

    void Awake() override { Validate(); }
    void LateUpdate() override { Validate(); }

    float fillAmount() const;
    void SetFillAmount(float amount);
    // Unknown numbers read as None.
    FillMethod fillMethodKind() const;
    // The sprite to draw: the override when set, else the sprite; null for a plain rectangle.
    const Sprite* ActiveSprite() const;
    bool IsVisible() const { return IsActiveAndEnabled(); }
    // For a horizontal fill, the part of `full` that shows; `full` itself for other methods.
    UiRect HorizontalFillRect(const UiRect& full) const;
    // Brings raw-written values into range.
    void Validate();

    AssetRef<Sprite> sprite;
    AssetRef<Sprite> overrideSprite;
    Color color{1, 1, 1, 1};
    int fillMethod = 0;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool raycastTarget = true;

private:
    float fillAmount_ = 1.0f;
};

// 0..1; NaN reads as 0.
float Clamp01(float v);

}  // namespace ms
