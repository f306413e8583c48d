#pragma once

#include <exception>
#include <string_view>

#include "platform/core/Object.h"

namespace ms {

class Component;

// Logs a failure of one call into game code: one line naming the component, its object and the call.
void ReportCallFailure(const Component* component, std::string_view call, const std::exception& error);

// Every call the engine makes into game code goes through here, so that a missing reference (or any
// other error) stops that one call and the engine goes on with its next.
template <class F>
inline void GuardedCall(const Component* component, std::string_view call, F&& f) noexcept {
    try {
        f();
    } catch (const std::exception& e) {
        ReportCallFailure(component, call, e);
    } catch (...) {
        ReportCallFailure(component, call, std::runtime_error("unknown error"));
    }
}

}  // namespace ms
