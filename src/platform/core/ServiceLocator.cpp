/*
 * Hands out the per-type keys that index a locator's vector, counts registered services and aborts
 * the process when a required one is absent.
 */
#include "platform/core/ServiceLocator.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace ms {

std::size_t ServiceLocator::NextKey() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

std::size_t ServiceLocator::Count() const {
    // Unregister leaves a null slot behind, so the vector's size would overcount.
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](void* e) { return e != nullptr; }));
}

void ServiceLocator::Missing() {
    std::fputs("mechshift: an engine service was asked for before it was registered\n", stderr);
    std::abort();
}

}  // namespace ms
