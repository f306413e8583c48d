#include "platform/view/FramePacer.h"

#include <gtest/gtest.h>

#include <string>

namespace ms {
namespace {

// A loop on a made-up clock: each frame does `work` seconds of work, and each sleep lasts `oversleep`
// longer than asked, as real sleeps do.
struct Loop {
    const char* name;
    int cap;
    double work;
    double oversleep;
    double expectedRate;  // frames per second over the run
    bool waits;           // whether the pacer ever asks for a wait
};

class FramePacerLoop : public testing::TestWithParam<Loop> {};

TEST_P(FramePacerLoop, HoldsTheRateAtTheCapAndNeverSlowsSlowerFrames) {
    const Loop& loop = GetParam();
    FramePacer pacer(loop.cap);
    double now = 100.0;  // clock readings need not start at 0
    const double start = now;
    bool waited = false;
    constexpr int kFrames = 600;
    for (int i = 0; i < kFrames; ++i) {
        const double wait = pacer.WaitBefore(now);
        ASSERT_GE(wait, 0.0);
        if (loop.cap > 0) { ASSERT_LE(wait, 1.0 / loop.cap + 1e-9); }
        if (wait > 0) {
            waited = true;
            now += wait + loop.oversleep;
        }
        pacer.FrameStarted(now);
        now += loop.work;
    }
    EXPECT_NEAR(kFrames / (now - start), loop.expectedRate, loop.expectedRate * 0.01);
    EXPECT_EQ(waited, loop.waits);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, FramePacerLoop,
    testing::Values(Loop{"FastFramesAreCapped", 60, 0.002, 0.0, 60.0, true},
                    Loop{"OversleepingStillHoldsTheCap", 60, 0.002, 0.0015, 60.0, true},
                    Loop{"ThirtyCap", 30, 0.005, 0.0, 30.0, true},
                    Loop{"SlowFramesNeverWait", 60, 1.0 / 40, 0.0, 40.0, false},
                    Loop{"NoCapNeverWaits", 0, 0.004, 0.0, 250.0, false}),
    [](const testing::TestParamInfo<Loop>& info) { return std::string(info.param.name); });

TEST(FramePacer, FirstFrameStartsAtOnceAndEarlyFramesWaitOutTheirBeat) {
    FramePacer pacer(50);  // 20 ms a frame
    EXPECT_EQ(pacer.WaitBefore(3.0), 0.0);
    pacer.FrameStarted(3.0);
    EXPECT_NEAR(pacer.WaitBefore(3.005), 0.015, 1e-12);
    EXPECT_EQ(pacer.WaitBefore(3.020), 0.0);
    EXPECT_EQ(pacer.WaitBefore(3.5), 0.0);
}

TEST(FramePacer, AStallStartsANewBeatInsteadOfABurst) {
    FramePacer pacer(50);
    pacer.FrameStarted(0.0);
    pacer.FrameStarted(0.5);  // half a second late: a stall
    // The frame after it still keeps its full 20 ms, not a run of catch-up frames.
    EXPECT_NEAR(pacer.WaitBefore(0.501), 0.019, 1e-12);
    // A frame a little late (less than one beat) keeps the beat, so the next wait is shorter.
    pacer.FrameStarted(0.525);
    EXPECT_NEAR(pacer.WaitBefore(0.530), 0.010, 1e-12);
}

}  // namespace
}  // namespace ms
