/*
 * Splits wall time among subsystems with a single running mark. FrameBegan sets it, and each
 * StepEnded charges the time since then to the subsystem Classify picks, then moves it on; the
 * totals become means per frame when asked for.
 */
#include "app/FrameProfiler.h"

namespace ms {

void FrameProfiler::FrameBegan() {
    ++frames_;
    mark_ = Clock::now();
}

void FrameProfiler::StepEnded(FramePhase phase, const EngineSystem* system) {
    // One clock reading both closes this step and opens the next, so no time falls between two
    // steps.
    const Clock::time_point now = Clock::now();
    seconds_[static_cast<std::size_t>(Classify(phase, system))] += std::chrono::duration<double>(now - mark_).count();
    mark_ = now;
}

FrameProfiler::Subsystem FrameProfiler::Classify(FramePhase phase, const EngineSystem* system) const {
    if (system) {
        // An assignment wins over the phase, even in the UI phase.
        if (auto it = subsystems_.find(system); it != subsystems_.end()) return it->second;
        return phase == FramePhase::Ui ? Subsystem::Ui : Subsystem::Rest;
    }
    switch (phase) {
        case FramePhase::Starts:
        case FramePhase::Physics:  // the components' per-step hooks
        case FramePhase::Update:
        case FramePhase::Scheduled:
        case FramePhase::LateUpdate:
            return Subsystem::Game;
        default:
            return Subsystem::Rest;
    }
}

double FrameProfiler::MillisecondsPerFrame(Subsystem subsystem) const {
    // Zero before the first frame avoids a division by zero; 0.5 s over 100 frames gives 5 ms.
    return frames_ > 0 ? seconds_[static_cast<std::size_t>(subsystem)] * 1000.0 / static_cast<double>(frames_) : 0.0;
}

const char* FrameProfiler::SubsystemName(Subsystem subsystem) {
    switch (subsystem) {
        case Subsystem::Physics: return "physics";
        case Subsystem::Navigation: return "navigation";
        case Subsystem::Game: return "game";
        case Subsystem::Animation: return "animation";
        case Subsystem::Ui: return "ui";
        case Subsystem::Rest: return "rest";
        case Subsystem::Count: break;
    }
    return "?";
}

}  // namespace ms
