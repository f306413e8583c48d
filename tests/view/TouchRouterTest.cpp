/*
 * Feeds lists of fingers to TouchRouter and checks how they work buttons, joysticks and input
 * buttons. A finger that lands on a widget is owned by it until it lifts, vanishes from the list
 * or ReleaseAll is called, and the router remembers this between calls. Each Feed is therefore one
 * frame, and a sequence has to start with a down. The layout is rebuilt for each Feed, so hit
 * tests see the scene as it is at that moment.
 */
#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/view/InputButton.h"
#include "platform/view/Joystick.h"
#include "platform/view/TouchRouter.h"

namespace ms::viewtest {
namespace {

// The three flags are down, held and up, in that order. These helpers set exactly one of them, and
// the quick tap test sets up as well as down.
gfx::Finger Down(std::int64_t id, float x, float y) { return {id, {x, y}, true, false, false}; }
gfx::Finger Held(std::int64_t id, float x, float y) { return {id, {x, y}, false, true, false}; }
gfx::Finger Up(std::int64_t id, float x, float y) { return {id, {x, y}, false, false, true}; }

// A stick bottom-left, a fire area bottom-right and a button bound to a counter.
class TouchRouterTest : public testing::Test, public EngineFixture {
protected:
    // Press and click both hit the same counter, so a full tap adds 2 and a press without a click
    // adds 1. The tests tell a missing click from a missing press by these sums.
    TouchRouterTest() {
        canvas = MakeCanvas();
        stick = MakeElement(canvas, "Stick", 0, 420, 300, 300)->AddComponent<Joystick>();
        stick->radius = 100;
        fire = MakeElement(canvas, "Fire", 1100, 540, 180, 180)->AddComponent<InputButton>();
        counter = scene->CreateObject("Target")->AddComponent<Counter>();
        button = MakeElement(canvas, "Button", 600, 20, 100, 50)->AddComponent<Button>();
        button->onPress.push_back(ButtonBinding::Call(&counter->gameObject(), "Counter", "Hit"));
        button->onClick.push_back(ButtonBinding::Call(&counter->gameObject(), "Counter", "Hit"));
    }
    void Feed(const std::vector<gfx::Finger>& fingers) {
        router.Update(fingers, HudLayout::Build(*scene, 1280, 720, false));
    }

    GameObject* canvas;
    Joystick* stick;
    InputButton* fire;
    Counter* counter;
    Button* button;
    TouchRouter router;
};

// The button covers x 600 to 700 and y 20 to 70. The first finger lifts inside it and clicks,
// while the second lifts at (900, 300) and adds only its press: 2 + 1 = 3.
TEST_F(TouchRouterTest, ButtonPressesOnDownAndClicksOnlyWhenLiftedInside) {
    Feed({Down(1, 650, 40)});
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(counter->hits, 1);
    Feed({Held(1, 655, 42)});
    EXPECT_EQ(counter->hits, 1);
    Feed({Up(1, 660, 45)});
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(counter->hits, 2);  // press + click

    Feed({Down(3, 650, 40)});
    Feed({Held(3, 900, 300)});
    Feed({Up(3, 900, 300)});  // dragged off: released, no click
    EXPECT_EQ(counter->hits, 3);
    EXPECT_FALSE(button->IsPressed());
}

TEST_F(TouchRouterTest, QuickTapInOneFrameAndUnresponsiveButtons) {
    // A touch shorter than a frame arrives with down and up together, and must still both press
    // and click.
    gfx::Finger tap = Down(1, 650, 40);
    tap.up = true;
    Feed({tap});
    EXPECT_EQ(counter->hits, 2);
    EXPECT_FALSE(button->IsPressed());

    button->interactable = false;
    Feed({Down(2, 650, 40)});
    Feed({Up(2, 650, 40)});
    EXPECT_EQ(counter->hits, 2);
}

TEST_F(TouchRouterTest, TwoFingersSteerAndFireAtOnce) {
    Feed({Down(1, 150, 570), Down(2, 1190, 630)});
    EXPECT_TRUE(stick->Held());
    EXPECT_TRUE(fire->held);
    ASSERT_EQ(router.HeldInputButtons().size(), 1u);
    // The fixture sets no name on this input button, so this is the one it starts with.
    EXPECT_EQ(router.HeldInputButtons()[0], "FireBullets");

    Feed({Held(1, 200, 520), Held(2, 1190, 630)});  // right and up by half the radius
    // The stick's area is 300 x 300 from (0, 420), so its centre is (150, 570). The finger is 50
    // pixels right and 50 up, and 50 / 100 = 0.5. Up is positive here although screen y grows
    // downwards.
    EXPECT_FLOAT_EQ(stick->horizontal, 0.5f);
    EXPECT_FLOAT_EQ(stick->vertical, 0.5f);

    Feed({Held(1, 200, 520), Up(2, 1190, 630)});
    EXPECT_FALSE(fire->held);
    EXPECT_TRUE(router.HeldInputButtons().empty());
    EXPECT_TRUE(stick->Held());

    // A finger that leaves the stick area keeps steering until it lifts.
    Feed({Held(1, 600, 570)});
    // The finger is 450 pixels from the centre, 4.5 times the radius, and the value is held at 1.
    EXPECT_FLOAT_EQ(stick->horizontal, 1.0f);
    Feed({Up(1, 600, 570)});
    EXPECT_FALSE(stick->Held());
    EXPECT_EQ(stick->horizontal, 0.0f);
}

// A hold-to-fire button: bindings on press and release, and an input button, on one object.
TEST_F(TouchRouterTest, OneFingerWorksEveryWidgetOfTheObjectItLandsOn) {
    GameObject* both = MakeElement(canvas, "Both", 900, 20, 100, 100);
    auto* hold = both->AddComponent<Button>();
    hold->onPress.push_back(ButtonBinding::Call(&counter->gameObject(), "Counter", "Hit"));
    // Bound to press and release but not to click, so the two hits expected below are one from
    // each end of the touch.
    hold->onRelease.push_back(ButtonBinding::Call(&counter->gameObject(), "Counter", "Hit"));
    auto* input = both->AddComponent<InputButton>();
    input->buttonName = "FireMissile";

    Feed({Down(1, 950, 70)});
    EXPECT_TRUE(hold->IsPressed());
    EXPECT_EQ(counter->hits, 1);
    EXPECT_TRUE(input->held);
    EXPECT_EQ(router.HeldInputButtons(), std::vector<std::string>{"FireMissile"});
    Feed({Held(1, 950, 70)});
    EXPECT_TRUE(hold->IsPressed());
    EXPECT_TRUE(input->held);
    Feed({Up(1, 950, 70)});
    EXPECT_FALSE(hold->IsPressed());
    EXPECT_FALSE(input->held);
    EXPECT_EQ(counter->hits, 2);

    // A button that does not respond leaves the input button to work alone.
    hold->interactable = false;
    Feed({Down(2, 950, 70)});
    EXPECT_FALSE(hold->IsPressed());
    EXPECT_TRUE(input->held);
    // An empty list lifts the finger just as an up event does for the input button. The counter
    // stays at 2, since the button was never pressed by this finger.
    Feed({});
    EXPECT_FALSE(input->held);
    EXPECT_EQ(counter->hits, 2);
}

TEST_F(TouchRouterTest, VanishedFingersAndReleaseAllLetGoWithoutClicks) {
    Feed({Down(1, 650, 40), Down(2, 150, 570)});
    Feed({});  // focus lost: fingers gone without up events
    EXPECT_FALSE(button->IsPressed());
    EXPECT_FALSE(stick->Held());
    // Only the press was counted. A click on the way out would have made it 2.
    EXPECT_EQ(counter->hits, 1);
    EXPECT_EQ(router.OwnedFingerCount(), 0u);

    Feed({Down(3, 1190, 630), Down(4, 650, 40)});
    router.ReleaseAll();
    EXPECT_FALSE(fire->held);
    EXPECT_FALSE(button->IsPressed());
    // The new press adds one to the earlier 1, and ReleaseAll adds no click.
    EXPECT_EQ(counter->hits, 2);
}

TEST_F(TouchRouterTest, FingersOnEmptyHudOrRemovedWidgetsAreHarmless) {
    Feed({Down(1, 900, 300)});
    EXPECT_EQ(router.OwnedFingerCount(), 0u);
    Feed({Down(2, 650, 40)});
    Destroy(&button->gameObject());
    // Destroy alone may leave the object in place until removals are flushed, so this makes sure
    // the widget is gone while finger 2 still owns it. From here on the button pointer must not be
    // used.
    scene->FlushRemovals();
    Feed({Up(2, 650, 40)});
    EXPECT_EQ(router.OwnedFingerCount(), 0u);
}

}  // namespace
}  // namespace ms::viewtest
