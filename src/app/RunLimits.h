#pragma once

#include <cmath>

namespace ms {

// Bounds that keep every run finite, for the command line and scenario files alike: a frame step below
// kMinFrameStep seconds, or a span that would need more than kMaxRunFrames frames, is refused rather
// than left to run until killed.
constexpr double kMinFrameStep = 1e-4;
constexpr long long kMaxRunFrames = 10'000'000;

// The frames a span of `seconds` takes at `step` (a last partial step counts as a frame), in double so
// that an absurd span compares as too many instead of overflowing.
inline double FrameCount(double seconds, double step) { return std::ceil(seconds / step - 1e-9); }

}  // namespace ms
