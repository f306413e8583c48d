#pragma once

#include <cstdint>

namespace ms {

// Frame time and game time. Game time (`time`) counts scaled seconds from program start across scene
// loads; `timeScale` 0 stops it, and with it every wait, delayed call and physics step.
class GameClock {
public:
    static constexpr float kFixedStep = 0.02f;           // physics step
    static constexpr float kMaxFrameStep = 1.0f / 3.0f;  // a long stall never becomes one huge step

    // Starts a frame that took `unscaledSeconds` of frame time.
    void BeginFrame(double unscaledSeconds);
    // Physics steps due this frame; consumes them from the accumulator.
    int TakePhysicsSteps();

    // The one rule for waits and delays: the end has passed once game time is beyond it.
    bool HasPassed(double end) const { return time_ > end + kTimeEpsilon; }

    double time() const { return time_; }
    float deltaTime() const { return inFixedStep_ ? kFixedStep : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double unscaledTime() const { return unscaledTime_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    std::int64_t frameCount() const { return frameCount_; }
    float fixedDeltaTime() const { return kFixedStep; }

    void SetInFixedStep(bool on) { inFixedStep_ = on; }

private:
    // Keeps accumulated float noise from deciding whether a frame is exactly at an end.
    static constexpr double kTimeEpsilon = 1e-6;

    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float timeScale_ = 1.0f;
    std::int64_t frameCount_ = 0;
    double accumulator_ = 0.0;
    bool inFixedStep_ = false;
};

}  // namespace ms
