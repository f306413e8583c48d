/*
 * Raises the errors for absent scene data, looks up children with a check, and turns floats into
 * text.
 */
#include "level/SceneLookups.h"

#include <charconv>

#include "platform/core/Transform.h"

namespace ms {

void ThrowMissing(std::string_view what) { throw MissingReferenceError(std::string(what) + " is missing"); }

void ThrowOutOfRange(std::string_view what, long long index, std::size_t size) {
    throw std::out_of_range(std::string(what) + ": no entry " + std::to_string(index) + " (it has " +
                            std::to_string(size) + ")");
}

Transform& ChildAt(const Transform& parent, int index, std::string_view what) {
    // A null from GetChild becomes an exception here, so callers can take a reference.
    Transform* child = parent.GetChild(index);
    if (!child) ThrowOutOfRange(what, index, static_cast<std::size_t>(parent.childCount()));
    return *child;
}

std::string FormatNumber(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so result.ptr marks the end of the text.
    return std::string(buffer, result.ptr);
}

}  // namespace ms
