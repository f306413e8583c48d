/*
 * Builds small canvases in code and checks what HudLayout::Build makes of them: a list of quads in
 * drawing order and a list of widgets that a touch can hit. The tests place objects through
 * EngineFixture, call Build with a screen size and a flag that turns key hints on, then compare
 * quads by index. The order in which objects are created is therefore part of what is expected. At
 * 1280x720 the screen equals the canvas reference size, so canvas units and pixels have the same
 * numbers.
 */
#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/view/ButtonKey.h"
#include "platform/view/HudLayout.h"
#include "platform/view/InputButton.h"
#include "platform/view/Joystick.h"

namespace ms::viewtest {
namespace {

class HudLayoutTest : public testing::Test, public EngineFixture {};

// Six images go in and four quads come out, because the inactive object and the disabled image
// leave nothing behind. Each image has its own colour, which is how the checks tell the quads
// apart.
TEST_F(HudLayoutTest, ParentsBeforeChildrenInChildOrderAndCanvasesBySortingOrder) {
    GameObject* top = MakeCanvas("Top", 5);
    GameObject* bottom = MakeCanvas("Bottom", -1);
    GameObject* panel = MakeElement(top, "Panel", 0, 0, 400, 300);
    AddImage(panel, {1, 0, 0, 1});
    AddImage(MakeElement(panel, "First", 10, 10, 50, 50), {0, 1, 0, 1});
    AddImage(MakeElement(panel, "Second", 100, 10, 50, 50), {0, 0, 1, 1});
    AddImage(MakeElement(bottom, "Under", 0, 0, 10, 10), {1, 1, 0, 1});
    GameObject* hidden = MakeElement(panel, "Hidden", 0, 0, 10, 10);
    AddImage(hidden, {0, 0, 0, 1});
    hidden->SetActive(false);
    // Only the Image component is switched off here, while its object stays active. Hidden above
    // covers the other case, an inactive object with an enabled image.
    AddImage(MakeElement(panel, "Disabled", 0, 0, 10, 10), {0.5f, 0.5f, 0.5f, 1})->SetEnabled(false);

    const HudLayout hud = HudLayout::Build(*scene, 1280, 720, false);
    ASSERT_EQ(hud.quads.size(), 4u);
    EXPECT_EQ(hud.quads[0].color, (Color{1, 1, 0, 1}));  // lower sorting order first
    EXPECT_EQ(hud.quads[1].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(hud.quads[2].color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(hud.quads[3].color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(hud.quads[3].rect, (UiRect{100, 10, 50, 50}));
}

TEST_F(HudLayoutTest, RectsAreInScreenPixelsForTheCanvasScale) {
    AddImage(MakeElement(MakeCanvas(), "Box", 40, 40, 120, 80), {1, 0, 1, 1});
    // Twice the reference height: everything doubles.
    const HudLayout hud = HudLayout::Build(*scene, 2560, 1440, false);
    ASSERT_EQ(hud.quads.size(), 1u);
    // The scale is 1440 / 720 = 2, so the position 40 becomes 80 and the size 120 x 80 becomes 240
    // x 160.
    EXPECT_EQ(hud.quads[0].rect, (UiRect{80, 80, 240, 160}));
}

// Checks several kinds of quad in one scene. With hints on, the order is bar, ring, button image,
// hint plate, hint text, label. The indices below depend on it, so a new element must go at the
// end or the indices must move.
TEST_F(HudLayoutTest, FillsButtonTintsTextSizeAndKeyHints) {
    GameObject* canvas = MakeCanvas();
    GameObject* bar = MakeElement(canvas, "Bar", 0, 0, 200, 20);
    Image* fill = AddImage(bar, {1, 1, 1, 1});
    fill->fillMethod = static_cast<int>(FillMethod::Horizontal);
    fill->SetFillAmount(0.25f);
    Image* ring = AddImage(MakeElement(canvas, "Ring", 0, 100, 50, 50), {1, 1, 1, 1});
    ring->fillMethod = static_cast<int>(FillMethod::Radial360);
    ring->SetFillAmount(0.5f);
    GameObject* buttonObj = MakeElement(canvas, "Button", 300, 0, 100, 50);
    AddImage(buttonObj, {1, 0.5f, 1, 1});
    auto* button = buttonObj->AddComponent<Button>();
    button->pressedColor = {0.5f, 0.5f, 0.5f, 1};
    button->keyHint = "Space";
    buttonObj->AddComponent<ButtonKey>()->key = "E";
    // Pressed before the layout is built, since the tint is taken from the button's state at that
    // moment.
    button->Press();
    auto* text = MakeElement(canvas, "Label", 0, 200, 100, 40)->AddComponent<Text>();
    text->text = "Hi";
    text->fontSize = 20;

    const HudLayout desktop = HudLayout::Build(*scene, 1280, 720, true);
    ASSERT_EQ(desktop.quads.size(), 6u);
    EXPECT_EQ(desktop.quads[0].rect, (UiRect{0, 0, 50, 20}));  // a quarter of the bar
    // A radial fill cannot be shown by narrowing the rectangle as the bar's is (0.25 of 200 is
    // 50), so the quad carries the fill mode and the amount instead.
    EXPECT_EQ(desktop.quads[1].fill, gfx::FillMode::Radial);
    EXPECT_FLOAT_EQ(desktop.quads[1].amount, 0.5f);
    EXPECT_EQ(desktop.quads[2].color, (Color{0.5f, 0.25f, 0.5f, 1}));  // image tinted by the pressed colour
    // The key hint sits on a dark plate inside the button's corner, with a rim of its own.
    const HudQuad& plate = desktop.quads[3];
    const HudQuad& hint = desktop.quads[4];
    EXPECT_NE(plate.kind, HudQuad::Kind::Text);
    EXPECT_LT(plate.color.r + plate.color.g + plate.color.b, 0.5f);
    // The button spans x 300 to 400, so these two checks keep the plate within its width.
    EXPECT_GE(plate.rect.x, 300.0f);
    EXPECT_LE(plate.rect.Right(), 400.0f);
    EXPECT_EQ(plate.rect.y, hint.rect.y);
    EXPECT_EQ(hint.kind, HudQuad::Kind::Text);
    EXPECT_EQ(hint.text, "E");  // the key component wins over the hint
    EXPECT_GT(hint.outline.a, 0.0f);
    EXPECT_EQ(desktop.quads[5].text, "Hi");
    EXPECT_FLOAT_EQ(desktop.quads[5].textSize, 20.0f);

    const HudLayout touch = HudLayout::Build(*scene, 1280, 720, false);
    // The same scene without hints loses just the plate and the hint text: 6 - 2 = 4.
    EXPECT_EQ(touch.quads.size(), 4u);  // no key hint
    ASSERT_EQ(touch.widgets.size(), 1u);
    EXPECT_EQ(touch.widgets[0].component, button);
}

// The slider has no Image, so both quads come from the slider itself. The fill is 5 / 10 of the
// 200 width, which gives 100.
TEST_F(HudLayoutTest, BareSliderDrawsBackgroundAndFillByValue) {
    auto* slider = MakeElement(MakeCanvas(), "Health", 10, 10, 200, 20)->AddComponent<Slider>();
    slider->SetMaxValue(10);
    slider->SetValue(5);
    const HudLayout hud = HudLayout::Build(*scene, 1280, 720, false);
    ASSERT_EQ(hud.quads.size(), 2u);
    EXPECT_EQ(hud.quads[0].rect, (UiRect{10, 10, 200, 20}));
    EXPECT_EQ(hud.quads[1].rect, (UiRect{10, 10, 100, 20}));
}

TEST_F(HudLayoutTest, TopmostWidgetWinsHitTestsAndPanelDrawersExtendTheHud) {
    GameObject* canvas = MakeCanvas();
    GameObject* underObject = MakeElement(canvas, "Under", 0, 0, 200, 200);
    auto* underButton = underObject->AddComponent<Button>();
    auto* under = underObject->AddComponent<InputButton>();
    auto* over = MakeElement(canvas, "Over", 50, 50, 50, 50)->AddComponent<Joystick>();
    // Counter stands in for a component the HUD has no drawing for. It was given no image, so the
    // cyan quad can only come from the drawer registered below.
    MakeElement(canvas, "Map", 300, 300, 64, 64)->AddComponent<Counter>();
    HudLayout::SetPanelDrawer(Counter::StaticType(), [](const Component&, const UiRect& r, float, std::vector<HudQuad>& out) {
        HudQuad q;
        q.rect = r;
        q.color = {0, 1, 1, 1};
        out.push_back(q);
    });
    const HudLayout hud = HudLayout::Build(*scene, 1280, 720, false);
    // The drawers are shared by all layouts, not held by one, so they are cleared as soon as Build
    // is done. Doing it ahead of the checks means a failed ASSERT cannot leave the drawer behind
    // for later tests.
    HudLayout::ClearPanelDrawers();

    // The point (60, 60) lies in both Under (0 to 200) and Over (50 to 100), and the later sibling
    // wins.
    EXPECT_EQ(hud.WidgetAt(60, 60)->component, over);
    // Under's object has two widgets. WidgetAt gives the one added last, while WidgetsAt below
    // gives both in the order they were added.
    EXPECT_EQ(hud.WidgetAt(10, 10)->component, under);
    EXPECT_EQ(hud.WidgetAt(500, 10), nullptr);
    // A touch works every widget of the topmost object, and only that object's.
    const auto underAll = hud.WidgetsAt(10, 10);
    ASSERT_EQ(underAll.size(), 2u);
    EXPECT_EQ(underAll[0].component, underButton);
    EXPECT_EQ(underAll[1].component, under);
    ASSERT_EQ(hud.WidgetsAt(60, 60).size(), 1u);
    EXPECT_EQ(hud.WidgetsAt(60, 60)[0].component, over);
    EXPECT_TRUE(hud.WidgetsAt(500, 10).empty());
    ASSERT_FALSE(hud.quads.empty());
    EXPECT_EQ(hud.quads.back().rect, (UiRect{300, 300, 64, 64}));
    EXPECT_EQ(hud.quads.back().color, (Color{0, 1, 1, 1}));
}

}  // namespace
}  // namespace ms::viewtest
