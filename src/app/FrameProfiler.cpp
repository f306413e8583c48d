#include "app/FrameProfiler.h"

namespace ms {

void FrameProfiler::FrameBegan() {
    ++frames_;
    mark_ = Clock::now();
}

void FrameProfiler::StepEnded(FramePhase phase, const EngineSystem* system) {
    const Clock::time_point now = Clock::now();
    seconds_[static_cast<std::size_t>(Classify(phase, system))] += std::chrono::duration<double>(now - mark_).count();
    mark_ = now;
}

FrameProfiler::Part FrameProfiler::Classify(FramePhase phase, const EngineSystem* system) const {
    if (system) {
        if (auto it = parts_.find(system); it != parts_.end()) return it->second;
        return phase == FramePhase::Ui ? Part::Ui : Part::Rest;
    }
    switch (phase) {
        case FramePhase::Starts:
        case FramePhase::Physics:  // the components' per-step hooks
        case FramePhase::Update:
        case FramePhase::Scheduled:
        case FramePhase::LateUpdate:
            return Part::Game;
        default:
            return Part::Rest;
    }
}

double FrameProfiler::MillisecondsPerFrame(Part part) const {
    return frames_ > 0 ? seconds_[static_cast<std::size_t>(part)] * 1000.0 / static_cast<double>(frames_) : 0.0;
}

const char* FrameProfiler::PartName(Part part) {
    switch (part) {
        case Part::Physics: return "physics";
        case Part::Navigation: return "navigation";
        case Part::Game: return "game";
        case Part::Animation: return "animation";
        case Part::Ui: return "ui";
        case Part::Rest: return "rest";
        case Part::Count: break;
    }
    return "?";
}

}  // namespace ms
