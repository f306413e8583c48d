/*
 * Works out a part's pose from its keyframes and maps the time a state has run onto clip time.
 * ClipTime gives a position within the clip, while PlayedBetween measures how much of an interval
 * really plays.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace ms {

void PoseTrack::Sample(float time, Vec3& position, Vec3& rotation) const {
    Vec3 scale;
    Sample(time, position, rotation, scale);
}

void PoseTrack::Sample(float time, Vec3& position, Vec3& rotation, Vec3& scale) const {
    // With no keys the outputs keep whatever they held before the call.
    if (keys.empty()) return;
    if (time <= keys.front().time) {
        position = keys.front().position;
        rotation = keys.front().rotation;
        scale = keys.front().scale;
        return;
    }
    if (time >= keys.back().time) {
        position = keys.back().position;
        rotation = keys.back().rotation;
        scale = keys.back().scale;
        return;
    }
    // The two returns above leave the time strictly between the end keys, so both neighbours
    // exist. Keys at 0 and 0.5 with time 0.125 give t = 0.25.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const PoseKey& k) { return t < k.time; });
    const PoseKey& b = *next;
    const PoseKey& a = *(next - 1);
    const float t = (time - a.time) / (b.time - a.time);
    position = Lerp(a.position, b.position, t);
    // Euler channels are interpolated as written, so a key pair 0 -> 270 really turns 270 degrees.
    rotation = Lerp(a.rotation, b.rotation, t);
    scale = Lerp(a.scale, b.scale, t);
}

float AnimationClip::ClipTime(double stateTime) const {
    if (stateTime <= 0) return 0;
    if (!loop) return static_cast<float>(std::min<double>(stateTime, duration));
    return static_cast<float>(std::fmod(stateTime, static_cast<double>(duration)));
}

double AnimationClip::PlayedBetween(double from, double to) const {
    if (to <= from) return 0;
    if (loop) return to - from;
    // With duration 2, the span 1.5 to 3 gives 0.5; 3 to 4 gives -1, raised to 0.
    return std::max(0.0, std::min<double>(to, duration) - std::max(0.0, from));
}

}  // namespace ms
