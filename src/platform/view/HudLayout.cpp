/*
 * Flattens the canvases of a scene into a list of quads to draw and a list of widgets to touch,
 * both in screen pixels. Build sorts the active canvases and hands each outermost one to
 * AddObject, which walks down the object tree, working out a rectangle per object and adding quads
 * and widgets by component type. Both lists grow in drawing order, and the hit tests rely on that.
 * The results hold plain pointers to components and objects, so a layout is good only while those
 * live.
 */
#include "platform/view/HudLayout.h"

#include <algorithm>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/view/ButtonKey.h"
#include "platform/view/InputButton.h"
#include "platform/view/Joystick.h"

namespace ms {
namespace {

// One list shared by all layouts. As a function-local static it is built at first use, so a drawer
// can be registered even while other globals are being initialised.
std::vector<std::pair<const TypeInfo*, HudPanelDrawer>>& PanelDrawers() {
    static std::vector<std::pair<const TypeInfo*, HudPanelDrawer>> drawers;
    return drawers;
}

Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

gfx::TextAlign AlignOf(TextAlignment a) {
    switch (a) {
        case TextAlignment::Center: return gfx::TextAlign::Centre;
        case TextAlignment::Right: return gfx::TextAlign::Right;
        case TextAlignment::Left: break;
    }
    return gfx::TextAlign::Left;
}

// Generated look for the stick, used when scene data gives none.
const Sprite& StickSprite(bool knob) {
    // Static because quads keep the sprite's address, which has to outlive the layout that holds
    // them.
    static const Sprite ring = [] {
        Sprite s("joystick-base");
        s.shape = "ring";
        s.width = s.height = 128;
        return s;
    }();
    static const Sprite dot = [] {
        Sprite s("joystick-knob");
        s.shape = "circle";
        s.width = s.height = 96;
        return s;
    }();
    return knob ? dot : ring;
}

// Without a sprite the quad becomes a plain rectangle. Sprite and source are kept as bare
// pointers, not copied.
HudQuad Picture(const UiRect& r, const Color& c, const Sprite* sprite, const Component* source) {
    HudQuad q;
    q.kind = sprite ? HudQuad::Kind::Sprite : HudQuad::Kind::Rect;
    q.rect = r;
    q.color = c;
    q.sprite = sprite;
    q.source = source;
    return q;
}

// A ButtonKey that is disabled or has an empty key does not hide the hint; the button's own
// `keyHint` is used then.
std::string KeyLabel(const GameObject& object, const Button& button) {
    if (const ButtonKey* k = object.GetComponent<ButtonKey>(); k && !k->key.empty() && k->IsEnabled()) return k->key;
    return button.keyHint;
}

}  // namespace

// A type has one drawer, matched by the address of its TypeInfo, and setting it again replaces the
// old one. A base type and a derived type count as two entries.
void HudLayout::SetPanelDrawer(const TypeInfo& type, HudPanelDrawer drawer) {
    auto& list = PanelDrawers();
    for (auto& [t, d] : list)
        if (t == &type) {
            d = std::move(drawer);
            return;
        }
    list.emplace_back(&type, std::move(drawer));
}

void HudLayout::ClearPanelDrawers() { PanelDrawers().clear(); }

HudLayout HudLayout::Build(const Scene& scene, float screenWidth, float screenHeight, bool keyHints) {
    std::vector<Component*> found;
    scene.FindAllOfType(Canvas::StaticType(), false, found);
    std::vector<const Canvas*> canvases;
    for (Component* c : found)
        if (c->IsActiveAndEnabled()) canvases.push_back(static_cast<const Canvas*>(c));
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });

    HudLayout layout;
    for (const Canvas* canvas : canvases) {
        // A canvas nested in another canvas starts a HUD of its own; it is drawn in its own turn.
        if (canvas->transform().parent() && canvas->transform().parent()->gameObject().GetComponentInParent<Canvas>())
            continue;
        const float scale = canvas->ScaleFactor(screenWidth, screenHeight);
        const UiRect screen = canvas->CanvasRect(screenWidth, screenHeight).Scaled(scale);
        layout.AddObject(canvas->gameObject(), screen, scale, keyHints);
    }
    return layout;
}

// Lays out one object, then its children inside the rectangle it got. An inactive object returns
// at once, which leaves out everything below it. An object with a Canvas, or without a
// RectTransform, takes the parent's rectangle unchanged.
void HudLayout::AddObject(const GameObject& object, const UiRect& parentRect, float scale, bool keyHints) {
    if (!object.activeInHierarchy()) return;
    UiRect rect = parentRect;
    // Layout works in canvas units; the result is scaled back to pixels.
    if (const RectTransform* rt = object.GetComponent<RectTransform>(); rt && !object.GetComponent<Canvas>()) {
        // At scale 2 a parent 200 pixels wide is 100 units for ComputeRect, and the answer is
        // doubled again. A scale of 0 or less counts as 1, which avoids dividing by zero.
        const float s = scale > 0 ? scale : 1.0f;
        rect = rt->ComputeRect(parentRect.Scaled(1.0f / s)).Scaled(s);
    }

    const Button* button = object.GetComponent<Button>();
    const bool buttonLive = button && button->IsActiveAndEnabled();
    // Components draw in the order the object holds them, and each takes the first branch its type
    // fits.
    for (const auto& owned : object.Components()) {
        const Component* c = owned.get();
        if (!c->IsActiveAndEnabled()) continue;
        const TypeInfo& type = c->Type();
        if (type.IsA(Image::StaticType())) {
            const auto* image = static_cast<const Image*>(c);
            Color colour = image->color;
            // A live button colours the images on its own object, so its state shows without a
            // quad of its own.
            if (buttonLive) colour = Multiply(colour, button->CurrentColor());
            HudQuad q = Picture(image->HorizontalFillRect(rect), colour, image->ActiveSprite(), c);
            if (image->fillMethodKind() == FillMethod::Radial360) {
                q.fill = gfx::FillMode::Radial;
                q.amount = image->fillAmount();
            }
            // The strip of a horizontal fill is already cut; a sprite shows only its revealed part.
            if (image->fillMethodKind() == FillMethod::Horizontal && q.sprite) {
                q.rect = rect;
                q.fill = gfx::FillMode::Horizontal;
                q.amount = image->fillAmount();
                if (image->fillOrigin == 1) {  // the renderer reveals from the left only
                    q.rect = image->HorizontalFillRect(rect);
                    q.fill = gfx::FillMode::None;
                }
            }
            if (q.rect.w > 0 && q.rect.h > 0) quads.push_back(std::move(q));
        } else if (type.IsA(Slider::StaticType())) {
            // A slider with its own fill element shows through its children; a bare one is drawn here.
            const auto* slider = static_cast<const Slider*>(c);
            if (!slider->fillRect) {
                quads.push_back(Picture(rect, {0.1f, 0.1f, 0.1f, 0.6f}, nullptr, c));
                UiRect fill = rect;
                // A bar 200 pixels wide at value 0.25 gets a fill of 50; at 0 the fill is left out
                // and only the dark track shows.
                fill.w = rect.w * slider->normalizedValue();
                if (fill.w > 0) quads.push_back(Picture(fill, {0.3f, 0.8f, 0.3f, 1}, nullptr, c));
            }
        } else if (type.IsA(Button::StaticType())) {
            // With an Image on the object the button's colour has already gone into that image, so
            // a rectangle is drawn only without one. The widget is added either way, so the button
            // can be worked.
            if (!object.GetComponent<Image>()) quads.push_back(Picture(rect, button->CurrentColor(), nullptr, c));
            // The scene is read as const, but whoever works the widget must change it, as KeyFocus
            // does when it calls Press.
            widgets.push_back({const_cast<Component*>(c), &object, rect, scale});
        } else if (type.IsA(Text::StaticType())) {
            const auto* text = static_cast<const Text*>(c);
            if (text->text.empty()) continue;
            HudQuad q;
            q.kind = HudQuad::Kind::Text;
            q.rect = rect;
            q.color = text->color;
            q.text = text->text;
            // Font size is in canvas units: 20 at scale 1.5 becomes 30 pixels.
            q.textSize = static_cast<float>(text->fontSize) * scale;
            q.align = AlignOf(text->Alignment());
            q.outline = text->outline;
            q.source = c;
            quads.push_back(std::move(q));
        } else if (type.IsA(Joystick::StaticType())) {
            const auto* stick = static_cast<const Joystick*>(c);
            quads.push_back(Picture(rect, stick->baseColor, &StickSprite(false), c));
            if (!stick->knob) {
                const float size = stick->knobSize * scale;
                float cx = rect.x + rect.w * 0.5f, cy = rect.y + rect.h * 0.5f;
                // The stick reports its knob in screen pixels already, so only the size is scaled.
                // While no finger holds it, the knob rests in the middle of the area.
                if (stick->Held()) {
                    cx = stick->KnobScreenCentre().x;
                    cy = stick->KnobScreenCentre().y;
                }
                quads.push_back(Picture({cx - size * 0.5f, cy - size * 0.5f, size, size}, stick->knobColor,
                                        &StickSprite(true), c));
            }
            widgets.push_back({const_cast<Component*>(c), &object, rect, scale});
        } else if (type.IsA(InputButton::StaticType())) {
            widgets.push_back({const_cast<Component*>(c), &object, rect, scale});
        } else {
            // The loop does not stop at a match: a component that fits a base type and a derived
            // one is drawn by both drawers, in the order they were added.
            for (const auto& [panelType, drawer] : PanelDrawers())
                if (type.IsA(*panelType)) drawer(*c, rect, scale, quads);
        }
    }
    // Key hints go over the button's own graphics, in its bottom-right corner.
    if (keyHints && buttonLive) {
        const std::string label = KeyLabel(object, *button);
        if (!label.empty()) {
            HudQuad q;
            q.kind = HudQuad::Kind::Text;
            // Never below 9 pixels, to stay readable on small screens: at scale 0.5 the 13 units
            // would give 6.5.
            q.textSize = std::max(13.0f * scale, 9.0f);
            q.rect = {rect.x, rect.Bottom() - q.textSize * 1.3f, rect.w - 4 * scale, q.textSize * 1.2f};
            q.color = {1, 1, 1, 1};
            q.outline = {0, 0, 0, 0.6f};
            q.text = label;
            q.align = gfx::TextAlign::Right;
            q.source = button;
            // A dark plate behind the key, sized from the label's length, so it reads over any colour.
            const float plateW = q.textSize * (0.62f * static_cast<float>(label.size()) + 0.5f);
            // The label ends 4 units inside the button, and the plate reaches a quarter of the
            // text size past that. At text size 20 a one-letter label gets a plate 22.4 wide,
            // ending 5 pixels right of the letter.
            HudQuad plate = Picture({rect.Right() - 4 * scale - plateW + q.textSize * 0.25f, q.rect.y, plateW,
                                     q.rect.h},
                                    {0.05f, 0.07f, 0.1f, 0.55f}, nullptr, button);
            // The plate goes in before the label, since later quads draw on top.
            quads.push_back(std::move(plate));
            quads.push_back(std::move(q));
        }
    }
    // Children come after the object's own entries. This puts them on top and keeps one object's
    // widgets next to each other, which WidgetsAt needs.
    for (const Transform* child : object.transform().Children()) AddObject(child->gameObject(), rect, scale, keyHints);
}

// Searches from the back, because the widget drawn last lies on top.
const HudWidget* HudLayout::WidgetAt(float x, float y) const {
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
        if (it->rect.Contains(x, y)) return &*it;
    return nullptr;
}

// The span points into `widgets`, so it is lost once that list changes. With widgets of objects A,
// B, B, C and a touch on B, WidgetAt finds the second B, `first` steps back to the other one, and
// both are returned.
std::span<const HudWidget> HudLayout::WidgetsAt(float x, float y) const {
    const HudWidget* top = WidgetAt(x, y);
    if (!top) return {};
    // One object's widgets sit side by side: they are added before its children's.
    const HudWidget* first = top;
    const HudWidget* last = top + 1;
    while (first != widgets.data() && (first - 1)->object == top->object) --first;
    while (last != widgets.data() + widgets.size() && last->object == top->object) ++last;
    return {first, last};
}

}  // namespace ms
