/*
 * Gives the animator tests a common controller and a sink that remembers what it is told. A test
 * builds an AnimatorRuntime on the controller, passes the sink to Update and then reads the
 * events, the call count and the summed root motion.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/animation/AnimationEventSink.h"
#include "platform/animation/AnimatorController.h"

namespace ms::test {

// The example controller under data/animators, loaded once per test program.
inline const AnimatorController& TestRobot() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid in every test.
    static const std::unique_ptr<AnimatorController> controller = [] {
        std::string error;
        auto c = AnimatorController::Load(MECHSHIFT_TEST_DATA_DIR "/animators/TestRobot.json", &error);
        EXPECT_TRUE(c) << error;
        return c;
    }();
    return *controller;
}

// Keeps everything an animator reports, in order.
class RecordingSink : public AnimationEventSink {
public:
    void OnAnimationEvent(std::string_view functionName, const AnimationEventArg& arg) override {
        events.emplace_back(std::string(functionName), arg);
    }
    void OnRootMotion(const Vec3& deltaPosition, float deltaYaw) override {
        ++rootMotionCalls;
        position += deltaPosition;
        yaw += deltaYaw;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : events) names.push_back(e.first);
        return names;
    }
    // Assigning a new sink also zeroes the motion sums and the call count, not just the events.
    void Clear() { *this = RecordingSink(); }

    std::vector<std::pair<std::string, AnimationEventArg>> events;
    int rootMotionCalls = 0;
    Vec3 position;
    float yaw = 0;
};

}  // namespace ms::test
