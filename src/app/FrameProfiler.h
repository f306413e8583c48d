#pragma once

#include <array>
#include <chrono>
#include <string>
#include <unordered_map>

#include "platform/core/Engine.h"

namespace ms {

// `--profile`: wall time per frame by subsystem, from the engine's per-step timing hook. Steps run by
// a system count for the subsystem it was assigned; the scene's own hooks and delayed calls are the
// game's components; the UI phase is the UI; everything else is the rest.
class FrameProfiler : public FrameObserver {
public:
    enum class Subsystem { Physics, Navigation, Game, Animation, Ui, Rest, Count };

    void Assign(const EngineSystem* system, Subsystem subsystem) { subsystems_[system] = subsystem; }

    void FrameBegan() override;
    void StepEnded(FramePhase phase, const EngineSystem* system) override;

    long long Frames() const { return frames_; }
    // Mean milliseconds per frame spent in `subsystem`.
    double MillisecondsPerFrame(Subsystem subsystem) const;
    static const char* SubsystemName(Subsystem subsystem);

private:
    using Clock = std::chrono::steady_clock;
    Subsystem Classify(FramePhase phase, const EngineSystem* system) const;

    std::unordered_map<const EngineSystem*, Subsystem> subsystems_;
    std::array<double, static_cast<std::size_t>(Subsystem::Count)> seconds_{};
    Clock::time_point mark_;
    long long frames_ = 0;
};

}  // namespace ms
