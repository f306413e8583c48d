#pragma once

#include "platform/core/Engine.h"

namespace ms::test {

// Scene tests run the engine at a steady 60 frames a second.
constexpr double kFrame = 1.0 / 60.0;

// With `untilTimeStands`, a run also ends once game time stops (a result screen sets the time scale
// to 0), since no amount of frames would bring the end nearer.
class FrameRunner {
public:
    explicit FrameRunner(Engine& engine, bool untilTimeStands = false)
        : engine_(engine), untilTimeStands_(untilTimeStands) {}

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_.Frame(kFrame);
    }
    // Runs frames until at least `seconds` more of game time have passed.
    void RunFor(double seconds) {
        const double end = Time::time() + seconds;
        while (Time::time() < end - 1e-9 && !Stands()) engine_.Frame(kFrame);
    }
    // Runs frames until `done` holds; false when `maxSeconds` of game time pass first.
    template <class F> bool RunUntil(double maxSeconds, F&& done) {
        const double end = Time::time() + maxSeconds;
        while (!done()) {
            if (Time::time() > end || Stands()) return false;
            engine_.Frame(kFrame);
        }
        return true;
    }

private:
    bool Stands() const { return untilTimeStands_ && Time::timeScale() == 0.0f; }

    Engine& engine_;
    bool untilTimeStands_;
};

}  // namespace ms::test
