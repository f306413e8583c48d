#pragma once

#include <string>
#include <vector>

#include "platform/animation/AnimationEventSink.h"
#include "platform/core/Math.h"

namespace ms {

// A call into game code at a point of a clip, in clip seconds.
struct AnimationEvent {
    float time = 0;
    std::string function;
    AnimationEventArg arg;
};

struct PoseKey {
    float time = 0;
    Vec3 position;
    Vec3 rotation;  // local Euler degrees
    Vec3 scale = Vec3::One();
};

// Keyframes for one child part, e.g. "Body/ArmL". Every key of a track carries the same channels.
struct PoseTrack {
    std::string part;
    int partIndex = 0;  // into AnimatorController::Parts()
    bool hasPosition = false;
    bool hasRotation = false;
    bool hasScale = false;
    std::vector<PoseKey> keys;  // at least one, strictly increasing times

    // Linear between keys; holds the first / last key outside them.
    void Sample(float time, Vec3& position, Vec3& rotation) const;
    void Sample(float time, Vec3& position, Vec3& rotation, Vec3& scale) const;
};

class AnimationClip {
public:
    std::string name;
    float duration = 1;  // seconds, > 0
    bool loop = false;
    std::vector<AnimationEvent> events;  // sorted by time, each in [0, duration]
    std::vector<PoseTrack> tracks;
    bool hasRootMotion = false;
    Vec3 rootVelocity;       // local units per clip second
    float rootYawSpeed = 0;  // degrees per clip second

    // Where in the clip a state stands after `stateTime` clip seconds: wrapped when looping, held at
    // the end otherwise.
    float ClipTime(double stateTime) const;
    // Clip seconds of actual playing between two state times (a non-looping clip stops at its end).
    double PlayedBetween(double from, double to) const;
};

}  // namespace ms
