#include "platform/view/FramePacer.h"

#include <algorithm>

namespace ms {

FramePacer::FramePacer(int maxFramesPerSecond)
    : cap_(std::max(maxFramesPerSecond, 0)), period_(cap_ > 0 ? 1.0 / cap_ : 0.0) {}

double FramePacer::WaitBefore(double now) const {
    if (cap_ == 0 || !started_) return 0.0;
    return std::max(due_ - now, 0.0);
}

void FramePacer::FrameStarted(double now) {
    if (cap_ == 0) return;
    // Frames are due on a fixed beat, so oversleeping one frame shortens the next wait and the rate
    // holds on average. A frame a whole beat late (a stall, a dragged window) starts a new beat
    // instead of letting a burst of frames catch up.
    if (!started_ || now - due_ >= period_) due_ = now;
    due_ += period_;
    started_ = true;
}

}  // namespace ms
