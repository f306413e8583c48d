/*
 * Advances scaled and unscaled time and turns scaled time into fixed physics steps.
 */
#include "platform/core/GameClock.h"

#include <algorithm>
#include <cmath>

namespace ms {

void GameClock::BeginFrame(double unscaledSeconds) {
    const double step = std::clamp(unscaledSeconds, 0.0, static_cast<double>(kMaxFrameStep));
    unscaledDeltaTime_ = static_cast<float>(step);
    unscaledTime_ += step;
    const double scaled = step * timeScale_;
    deltaTime_ = static_cast<float>(scaled);
    time_ += scaled;
    accumulator_ += scaled;
    ++frameCount_;
}

int GameClock::TakePhysicsSteps() {
    // With 0.05 accumulated, two steps are due and 0.01 stays; the tiny addition keeps rounding
    // from losing a step.
    const int steps = static_cast<int>(std::floor((accumulator_ + 1e-9) / kFixedStep));
    accumulator_ = std::max(0.0, accumulator_ - steps * static_cast<double>(kFixedStep));
    return steps;
}

}  // namespace ms
