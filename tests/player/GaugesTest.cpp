/*
 * Checks the refill gauges on the stomp and crouch buttons. A press raises the power's flag,
 * disables its button and shows an overlay that fills from 0 to 1 in 10 s of game time, after
 * which all three return to rest. The tests call the controls directly, advance the scene and
 * compare each button with one of two states, ready or refilling.
 */
#include <functional>

#include "RobotFixture.h"

namespace ms::playertest {
namespace {

class GaugesTest : public RobotFixture {
protected:
    // The fill must be back at 0 too: a refill starts from whatever fill the press finds, so a
    // leftover would shorten the next one.
    bool Ready(GameObject* button, bool flag) {
        return !flag && ButtonOf(button).interactable && !GaugeObject(button).activeSelf() &&
               Gauge(button).fillAmount() == 0.0f;
    }
    bool Refilling(GameObject* button, bool flag) {
        return flag && !ButtonOf(button).interactable && GaugeObject(button).activeSelf();
    }
};

TEST_F(GaugesTest, BothGaugesRefillAtTheSameTimeEachOnItsOwnClock) {
    const double stompAt = Time::time();
    controls->StompAnim();
    RunFor(3.0);
    const double crouchAt = Time::time();
    controls->Crouching();
    EXPECT_TRUE(Refilling(stompButton, controls->stomp));
    EXPECT_TRUE(Refilling(crouchButton, controls->crouch));

    // The stomp is now 5 s into its 10 s and the crouch 2 s, hence fills of 0.5 and 0.2.
    RunFor(2.0);
    EXPECT_NEAR(Gauge(stompButton).fillAmount(), 0.5f, 0.01f);
    EXPECT_NEAR(Gauge(crouchButton).fillAmount(), 0.2f, 0.01f);

    ASSERT_TRUE(RunUntil(10.0, [&] { return Ready(stompButton, controls->stomp); }));
    EXPECT_NEAR(Time::time() - stompAt, 10.0, 2 * kFrame);
    EXPECT_TRUE(Refilling(crouchButton, controls->crouch));

    ASSERT_TRUE(RunUntil(10.0, [&] { return Ready(crouchButton, controls->crouch); }));
    EXPECT_NEAR(Time::time() - crouchAt, 10.0, 2 * kFrame);
    EXPECT_TRUE(Ready(stompButton, controls->stomp));
}

TEST_F(GaugesTest, RefillHoldsWhilePausedOrWhileTheRobotIsInactive) {
    struct Case {
        const char* name;
        std::function<void(bool)> hold;  // true: hold, false: let go
    };
    const Case cases[] = {
        {"paused", [](bool on) { Time::SetTimeScale(on ? 0.0f : 1.0f); }},
        {"robot inactive", [this](bool on) { robot->SetActive(!on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controls->StompAnim();
        controls->Crouching();
        RunFor(4.0);
        const float stompFill = Gauge(stompButton).fillAmount();
        const float crouchFill = Gauge(crouchButton).fillAmount();
        ASSERT_NEAR(stompFill, 0.4f, 0.01f);

        c.hold(true);
        // At 60 frames per second this is 10 s, long enough for a whole refill, yet both fills
        // must stay exactly equal.
        Frames(600);
        EXPECT_EQ(Gauge(stompButton).fillAmount(), stompFill);
        EXPECT_EQ(Gauge(crouchButton).fillAmount(), crouchFill);
        EXPECT_TRUE(Refilling(stompButton, controls->stomp));
        EXPECT_TRUE(Refilling(crouchButton, controls->crouch));

        c.hold(false);
        // What is left of the 10 s refill runs on once the hold ends.
        const double resumed = Time::time();
        ASSERT_TRUE(RunUntil(10.0, [&] { return Ready(stompButton, controls->stomp); }));
        EXPECT_NEAR(Time::time() - resumed, 6.0, 3 * kFrame);
        // Pressed together with the stomp, the crouch ends with it; waiting here gives the next
        // case two rested gauges.
        ASSERT_TRUE(RunUntil(1.0, [&] { return Ready(crouchButton, controls->crouch); }));
    }
}

TEST_F(GaugesTest, OverlayAlreadyFullIsReadyOnTheNextFrame) {
    // The press keeps this fill, so the refill has nothing left to do.
    Gauge(stompButton).SetFillAmount(1.0f);
    controls->StompAnim();
    ASSERT_TRUE(Refilling(stompButton, controls->stomp));
    Frames(1);
    EXPECT_TRUE(Ready(stompButton, controls->stomp));
}

}  // namespace
}  // namespace ms::playertest
