#include "app/App.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace ms {

int App::Run() {
    Log::SetStderr(!options_.quiet);
    if (options_.logFile && !Log::OpenFile(*options_.logFile)) {
        std::fprintf(stderr, "mechshift: cannot open log file '%s'\n", options_.logFile->c_str());
        return 2;
    }
    if (!options_.headless) {
        // No window layer in this build: play headless instead of hanging on a display.
        std::fprintf(stderr, "mechshift: no window available; running headless\n");
    }
    const double seconds = options_.seconds.value_or(options_.headless ? INFINITY : 180.0);
    return RunHeadless(seconds);
}

int App::RunHeadless(double seconds) {
    Engine engine(options_.seed.value_or(1));
    engine.NewScene("Empty");
    // The run ends after `seconds` of frame time (frames x step), whatever the time scale.
    const long long frames = std::isinf(seconds) ? -1 : static_cast<long long>(std::ceil(seconds / options_.dt - 1e-9));
    for (long long i = 0; frames < 0 || i < frames; ++i) engine.Frame(options_.dt);
    return 0;
}

}  // namespace ms
