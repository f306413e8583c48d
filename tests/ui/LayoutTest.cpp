#include <gtest/gtest.h>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "UiFixture.h"

namespace ms::uitest {
namespace {

void ExpectRect(const std::optional<UiRect>& got, const UiRect& want, const char* what) {
    ASSERT_TRUE(got.has_value()) << what;
    EXPECT_NEAR(got->x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got->y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got->w, want.w, 1e-3f) << what;
    EXPECT_NEAR(got->h, want.h, 1e-3f) << what;
}

TEST(CanvasScale, FollowsTheMatchedAxis) {
    UiFixture fx;
    Canvas* canvas = fx.Make<Canvas>("Canvas");
    const struct { float match, w, h, scale; } cases[] = {
        {1.0f, 1920, 1080, 1.5f},    // height kept: 16:9
        {1.0f, 2400, 1080, 1.5f},    // and 20:9 alike
        {0.0f, 2400, 1080, 1.875f},  // width kept
        {0.5f, 2560, 360, 1.0f},     // twice as wide, half as tall: blends to 1
        {1.0f, 0, -5, 1.0f / 720},   // degenerate sizes count as one pixel
    };
    for (const auto& c : cases) {
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFactor(c.w, c.h), c.scale, 1e-5f) << c.w << "x" << c.h << " match " << c.match;
    }
    canvas->matchWidthOrHeight = 1.0f;
    ExpectRect(canvas->CanvasRect(2400, 1080), {0, 0, 1600, 720}, "20:9 in canvas units");
}

// A HUD laid out for 1280x720, keeping the height, on a 16:9 and a 20:9 phone of 1080 pixels height.
struct HudFixture : UiFixture {
    HudFixture() {
        canvas = Make<Canvas>("Canvas");

        // Bottom-right fire button: 40 units from the right, 30 from the bottom.
        fire = Make<RectTransform>("Fire", &canvas->transform());
        fire->anchorMin = fire->anchorMax = fire->pivot = {1, 0, 0};
        fire->anchoredPosition = {-40, 30, 0};
        fire->sizeDelta = {160, 160, 0};

        // Health bar across the top, 20 units in from each side, 10 down.
        bar = Make<RectTransform>("Health", &canvas->transform());
        bar->anchorMin = {0, 1, 0};
        bar->anchorMax = {1, 1, 0};
        bar->pivot = {0.5f, 1, 0};
        bar->anchoredPosition = {0, -10, 0};
        bar->sizeDelta = {-40, 24, 0};

        // An icon inside the button, 10 units in, below a plain grouping object.
        GameObject* group = scene().CreateObject("Group", &fire->transform());
        icon = Make<RectTransform>("Icon", &group->transform());
        icon->anchorMin = {0, 0, 0};
        icon->anchorMax = {1, 1, 0};
        icon->sizeDelta = {-20, -20, 0};
    }
    Canvas* canvas;
    RectTransform* fire;
    RectTransform* bar;
    RectTransform* icon;
};

TEST(RectLayout, CornerButtonKeepsItsDistanceAndBarFillsTheWidth) {
    HudFixture fx;
    for (float width : {1920.0f, 2400.0f}) {
        SCOPED_TRACE(width);
        // 1.5 pixels per unit on both screens.
        ExpectRect(RectTransform::ScreenRectOf(fx.fire->gameObject(), width, 1080),
                   {width - 60 - 240, 1080 - 45 - 240, 240, 240}, "fire button");
        ExpectRect(RectTransform::ScreenRectOf(fx.bar->gameObject(), width, 1080), {30, 15, width - 60, 36},
                   "health bar");
        ExpectRect(RectTransform::ScreenRectOf(fx.icon->gameObject(), width, 1080),
                   {width - 60 - 240 + 15, 1080 - 45 - 240 + 15, 210, 210}, "icon in the button");
    }
    ExpectRect(RectTransform::CanvasRectOf(fx.bar->gameObject(), 2400, 1080), {20, 10, 1560, 24}, "canvas units");
}

TEST(RectLayout, CentredPivotAndObjectsOutsideACanvas) {
    HudFixture fx;
    RectTransform* centre = fx.Make<RectTransform>("Centre", &fx.canvas->transform());
    centre->anchoredPosition = {100, 50, 0};  // right and up from the middle
    ExpectRect(centre->ComputeRect({0, 0, 1280, 720}), {640 + 100 - 50, 360 - 50 - 50, 100, 100}, "centred");

    GameObject* loose = fx.scene().CreateObject("Loose");
    loose->AddComponent<RectTransform>();
    EXPECT_FALSE(RectTransform::ScreenRectOf(*loose, 1920, 1080).has_value());
    // The canvas object itself covers the screen.
    ExpectRect(RectTransform::ScreenRectOf(fx.canvas->gameObject(), 1920, 1080), {0, 0, 1920, 1080}, "canvas");
}

}  // namespace
}  // namespace ms::uitest
