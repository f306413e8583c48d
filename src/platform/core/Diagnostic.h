#pragma once

#include <string>
#include <string_view>

#include "platform/core/Log.h"

namespace ms {

// Writes the engine diagnostic "subsystem: message". A diagnostic that repeats is written once and
// then counted (Log::Diagnostic), so a fault met every frame or every call does not flood the log.
// The game's own log lines use Log::Write and are written every time.
inline void Diagnose(std::string_view subsystem, std::string_view message) {
    std::string line;
    line.reserve(subsystem.size() + 2 + message.size());
    line.append(subsystem).append(": ").append(message);
    Log::Diagnostic(line);
}

}  // namespace ms

// Checks a condition that must not hold; when it does, writes the diagnostic and returns from the
// calling function (MS_FAIL_COND_V returns `value`). `message` is only built when the check fails.
#define MS_FAIL_COND(cond, subsystem, message)  \
    do {                                        \
        if (cond) {                             \
            ::ms::Diagnose(subsystem, message); \
            return;                             \
        }                                       \
    } while (false)

#define MS_FAIL_COND_V(cond, value, subsystem, message) \
    do {                                                \
        if (cond) {                                     \
            ::ms::Diagnose(subsystem, message);         \
            return value;                               \
        }                                               \
    } while (false)
