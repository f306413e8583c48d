/*
 * Plays touch gestures into an on-screen stick and a button, and checks what they report after
 * each step. Every Update stands for one frame and takes the complete list of fingers, so the
 * order of calls is the gesture itself. Both controls remember between frames which finger took
 * them, and the tests cover that finger moving, lifting, vanishing or being joined by others.
 */
#include <gtest/gtest.h>

#include "platform/render/OnScreenJoystick.h"
#include "platform/render/TouchButton.h"

namespace ms::gfx {
namespace {

// These set exactly one of the three flags: just down, still held, just lifted. A finger that does
// two of these in one frame has to be written out by hand.
Finger Down(std::int64_t id, float x, float y) { return {id, {x, y}, true, false, false}; }
Finger Held(std::int64_t id, float x, float y) { return {id, {x, y}, false, true, false}; }
Finger Up(std::int64_t id, float x, float y) { return {id, {x, y}, false, false, true}; }

class Joystick : public testing::Test {
protected:
    // The area covers x 0 to 400 and y 360 to 720, and 100 is the travel for full deflection.
    // GoogleTest builds a new fixture for each test, so no finger carries over.
    OnScreenJoystick stick{{0, 360, 400, 360}, 100};
};

TEST_F(Joystick, DragFromTouchPointDeflectsWithUpPositive) {
    stick.Update({Down(1, 200, 500)});
    EXPECT_TRUE(stick.Active());
    EXPECT_EQ(stick.Horizontal(), 0.0f);
    // Deflection is measured from where the finger landed, not from the area's centre: 50 / 100 =
    // 0.5.
    stick.Update({Held(1, 250, 500)});
    EXPECT_FLOAT_EQ(stick.Horizontal(), 0.5f);
    EXPECT_FLOAT_EQ(stick.Vertical(), 0.0f);
    stick.Update({Held(1, 200, 425)});  // canvas y grows downward: this is up
    EXPECT_FLOAT_EQ(stick.Horizontal(), 0.0f);
    EXPECT_FLOAT_EQ(stick.Vertical(), 0.75f);
}

TEST_F(Joystick, DeflectionIsClampedToTheKnobRadius) {
    stick.Update({Down(1, 200, 500)});
    // The drag is 300 on both axes, about 424 long, and is scaled back to length 1. Each axis then
    // reads about 0.707, where clamping them separately would give 1 and 1.
    stick.Update({Held(1, 500, 200)});  // far up-right
    const float h = stick.Horizontal(), v = stick.Vertical();
    EXPECT_NEAR(h * h + v * v, 1.0f, 1e-5f);
    EXPECT_NEAR(h, v, 1e-5f);
    EXPECT_NEAR(stick.KnobCentre().x, 200 + 100 * h, 1e-3f);
    EXPECT_NEAR(stick.KnobCentre().y, 500 - 100 * v, 1e-3f);
}

TEST_F(Joystick, ReleaseOrLostFingerRecentres) {
    stick.Update({Down(1, 200, 500)});
    stick.Update({Held(1, 260, 500)});
    stick.Update({Up(1, 260, 500)});
    EXPECT_FALSE(stick.Active());
    EXPECT_EQ(stick.Horizontal(), 0.0f);

    stick.Update({Down(2, 200, 500)});
    stick.Update({Held(2, 260, 500)});
    // A missing finger must count as released, or the stick would stay deflected.
    stick.Update({});  // finger gone without an up event
    EXPECT_FALSE(stick.Active());
    EXPECT_EQ(stick.Horizontal(), 0.0f);
}

TEST_F(Joystick, OnlyAFingerStartingInsideTakesItAndOthersCannotSteal) {
    stick.Update({Down(1, 900, 500)});  // outside the area
    EXPECT_FALSE(stick.Active());
    stick.Update({Held(1, 200, 500)});  // dragged in: still not a touch-down inside
    EXPECT_FALSE(stick.Active());

    stick.Update({Down(2, 200, 500)});
    // Finger 3 lands inside the area too, but the stick keeps following finger 2: 20 / 100 = 0.2.
    stick.Update({Held(2, 220, 500), Down(3, 100, 400)});
    EXPECT_FLOAT_EQ(stick.Horizontal(), 0.2f);
    stick.Update({Held(2, 220, 500), Held(3, 0, 400)});
    EXPECT_FLOAT_EQ(stick.Horizontal(), 0.2f);
}

TEST(TouchButton, PressInsideThenReleaseInsideClicks) {
    TouchButton button({100, 100, 50, 50});
    button.Update({Down(7, 120, 120)});
    EXPECT_TRUE(button.PressedThisFrame());
    EXPECT_TRUE(button.Held());
    button.Update({Held(7, 130, 130)});
    EXPECT_FALSE(button.PressedThisFrame());
    EXPECT_TRUE(button.Held());
    button.Update({Up(7, 130, 130)});
    EXPECT_TRUE(button.ReleasedThisFrame());
    EXPECT_TRUE(button.ClickedThisFrame());
    EXPECT_FALSE(button.Held());
    // The click lasts one frame, so an update with no fingers clears it.
    button.Update({});
    EXPECT_FALSE(button.ClickedThisFrame());
}

TEST(TouchButton, SlidingOffBeforeReleaseDoesNotClick) {
    TouchButton button({100, 100, 50, 50});
    button.Update({Down(7, 120, 120)});
    // The lift position decides the click, even with no held frame in between to show the finger
    // leaving.
    button.Update({Up(7, 300, 300)});
    EXPECT_TRUE(button.ReleasedThisFrame());
    EXPECT_FALSE(button.ClickedThisFrame());
}

TEST(TouchButton, TouchOutsideOrLostFingerNeverClicks) {
    TouchButton button({100, 100, 50, 50});
    button.Update({Down(1, 10, 10)});
    EXPECT_FALSE(button.Held());
    button.Update({Up(1, 120, 120)});  // lifted inside, but went down outside
    EXPECT_FALSE(button.ClickedThisFrame());

    button.Update({Down(2, 120, 120)});
    // Losing the finger lets go of the button without counting as a click.
    button.Update({});
    EXPECT_FALSE(button.Held());
    EXPECT_FALSE(button.ClickedThisFrame());
}

TEST(TouchButton, TapWithinOneFrameClicks) {
    TouchButton button({100, 100, 50, 50});
    // Down and up arrive in one entry, so the press has to be handled before the release within
    // the same update.
    button.Update({{3, {110, 110}, true, false, true}});
    EXPECT_TRUE(button.PressedThisFrame());
    EXPECT_TRUE(button.ClickedThisFrame());
    EXPECT_FALSE(button.Held());
}

}  // namespace
}  // namespace ms::gfx
