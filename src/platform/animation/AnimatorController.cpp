/*
 * Loads controllers from JSON and finds their states, parameters and clips by name. Load reads the
 * file and hands the result to Parse, which leaves the building to AnimatorControllerReader. The
 * Find methods turn names into indices, with -1 for no match.
 */
#include "platform/animation/AnimatorController.h"

#include <nlohmann/json.hpp>

#include "platform/animation/AnimatorControllerReader.h"
#include "platform/core/DataFile.h"

namespace ms {

const char* AnimatorParameterTypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

int AnimatorLayer::FindState(std::string_view stateName) const {
    // Names are compared in order, so the first of any duplicates wins.
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

std::unique_ptr<AnimatorController> AnimatorController::Parse(const nlohmann::json& json, const std::string& fileName,
                                                              std::string* error) {
    return AnimatorControllerReader(fileName).Read(json, error);
}

std::unique_ptr<AnimatorController> AnimatorController::Load(const std::string& path, std::string* error) {
    nlohmann::json json;
    std::string why;
    if (!DataFile::Read(path, json, why)) {
        if (error) *error = why;
        return nullptr;
    }
    // The path goes along as the file name, so that errors in the content can name it.
    return Parse(json, path, error);
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
    // The map's transparent comparison takes the string_view directly, with no temporary string.
    const auto it = parameterIndex_.find(parameterName);
    return it == parameterIndex_.end() ? -1 : it->second;
}

int AnimatorController::FindClip(std::string_view clipName) const {
    for (std::size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].name == clipName) return static_cast<int>(i);
    return -1;
}

}  // namespace ms
