#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"

namespace ms {

class Transform;

// Scene data the level run expects but does not check: when it is missing, the operation stops with
// a line that names what was missing instead of following a null pointer.
[[noreturn]] void ThrowMissing(std::string_view what);
[[noreturn]] void ThrowOutOfRange(std::string_view what, long long index, std::size_t size);

// Child `index` of `parent`; throws when there is none.
Transform& ChildAt(const Transform& parent, int index, std::string_view what);

// A component found on an object; throws when it is not there.
template <class T> T& Need(T* found, std::string_view what) {
    if (!found) ThrowMissing(what);
    return *found;
}

// Entry `index` of a designer array; throws when the array is too short.
template <class T> T& At(std::vector<T>& items, long long index, std::string_view what) {
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) ThrowOutOfRange(what, index, items.size());
    return items[static_cast<std::size_t>(index)];
}
template <class T> const T& At(const std::vector<T>& items, long long index, std::string_view what) {
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) ThrowOutOfRange(what, index, items.size());
    return items[static_cast<std::size_t>(index)];
}

// "12", "0.5", "-3.25": the shortest text that reads back as the same float.
std::string FormatNumber(float value);

}  // namespace ms
