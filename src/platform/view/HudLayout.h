#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/AssetTypes.h"
#include "platform/core/Component.h"
#include "platform/render/Font.h"
#include "platform/render/UiRenderer.h"
#include "platform/ui/UiRect.h"

namespace ms {

class Scene;
class TypeInfo;

// One thing the HUD draws, in screen pixels (top-left origin).
struct HudQuad {
    enum class Kind { Rect, Sprite, Text, Picture };
    Kind kind = Kind::Rect;
    UiRect rect;
    Color color{1, 1, 1, 1};
    const Sprite* sprite = nullptr;  // Kind::Sprite
    gfx::FillMode fill = gfx::FillMode::None;
    float amount = 1.0f;
    // Kind::Picture: pixels made at run time, laid on the rect by `uv`. The drawing layer uploads
    // them once and again only when `pictureSerial` changes.
    const gfx::Bitmap* picture = nullptr;
    std::uint64_t pictureSerial = 0;
    gfx::UvCorners uv;
    std::string text;                // Kind::Text
    float textSize = 0.0f;           // pixels
    gfx::TextAlign align = gfx::TextAlign::Left;
    Color outline{0, 0, 0, 0};       // Kind::Text: clear for none
    const Component* source = nullptr;
};

// A HUD element fingers can work (Button, Joystick, InputButton), with its place on screen. An object
// with several of them (a fire button that runs bindings and holds an input button) gives one each.
struct HudWidget {
    Component* component = nullptr;
    const GameObject* object = nullptr;
    UiRect rect;
    float scale = 1.0f;  // screen pixels per canvas unit of its canvas
};

// Draws a kind of panel the HUD does not know itself (a minimap, say) into the quad list.
using HudPanelDrawer =
    std::function<void(const Component& panel, const UiRect& rect, float scale, std::vector<HudQuad>& out)>;

// The HUD of a scene laid out for one frame: what to draw, back to front, and which widgets sit
// where. Active canvases go in order of `sortingOrder` (scene order among equals); inside one, each
// element draws before its children, and children go in their order.
class HudLayout {
public:
    static HudLayout Build(const Scene& scene, float screenWidth, float screenHeight, bool keyHints);

    // Adds a drawer for components of `type`; it is called for each active one under a canvas.
    static void SetPanelDrawer(const TypeInfo& type, HudPanelDrawer drawer);
    static void ClearPanelDrawers();

    // The topmost widget under a point, or null.
    const HudWidget* WidgetAt(float x, float y) const;
    // Every widget of the topmost object with one under a point (empty when there is none): a touch
    // works all the interactive components of what it lands on.
    std::span<const HudWidget> WidgetsAt(float x, float y) const;

    std::vector<HudQuad> quads;
    std::vector<HudWidget> widgets;  // in drawing order

private:
    void AddObject(const GameObject& object, const UiRect& parentRect, float scale, bool keyHints);
};

}  // namespace ms
