#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/animation/AnimatorController.h"
#include "platform/scene/AnimatorControllerAsset.h"

namespace ms::test {

// An animation controller asset from inline JSON, named `name` (its errors give `name`.json).
// Throws on bad JSON, which fails the test that built it.
inline std::unique_ptr<AnimatorControllerAsset> InlineController(const std::string& name, const std::string& json) {
    std::string error;
    auto c = AnimatorController::Parse(nlohmann::json::parse(json), name + ".json", &error);
    if (!c) throw std::runtime_error(error);
    return std::make_unique<AnimatorControllerAsset>(name, std::move(c));
}

}  // namespace ms::test
