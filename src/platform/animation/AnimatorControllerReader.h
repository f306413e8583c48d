#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/animation/AnimatorController.h"

namespace ms {

// Turns a controller file into an AnimatorController, checking every field. Keeps a trail of where
// it is in the file so that an error can name the layer / state / transition / field it is about.
class AnimatorControllerReader {
public:
    explicit AnimatorControllerReader(std::string fileName);

    std::unique_ptr<AnimatorController> Read(const nlohmann::json& json, std::string* error);

private:
    class Scope;

    void ReadParameters(const nlohmann::json& root);
    void ReadClips(const nlohmann::json& root);
    void ReadClip(const nlohmann::json& json, AnimationClip& clip);
    void ReadEvent(const nlohmann::json& json, const AnimationClip& clip, AnimationEvent& event);
    void ReadTrack(const nlohmann::json& json, const AnimationClip& clip, PoseTrack& track);
    void ReadLayers(const nlohmann::json& root);
    void ReadState(const nlohmann::json& json, AnimatorState& state);
    void ReadTransition(const nlohmann::json& json, const AnimatorLayer& layer, bool fromAnyState,
                        AnimatorTransition& transition);
    void ReadCondition(const nlohmann::json& json, AnimatorCondition& condition);

    int PartIndex(const std::string& part);

    // Field access that fails with the current place and what was expected.
    [[noreturn]] void Fail(const std::string& what) const;
    void CheckObject(const nlohmann::json& json, std::initializer_list<const char*> allowed) const;
    const nlohmann::json* Optional(const nlohmann::json& object, const char* key) const;
    const nlohmann::json& Require(const nlohmann::json& object, const char* key, const char* expected) const;
    const nlohmann::json& ArrayField(const nlohmann::json& object, const char* key, bool required);
    std::string NameField(const nlohmann::json& object, const char* key);
    float NumberField(const nlohmann::json& object, const char* key, float fallback, bool required);
    int IntField(const nlohmann::json& object, const char* key);
    bool BoolField(const nlohmann::json& object, const char* key, bool fallback);
    Vec3 VectorField(const nlohmann::json& object, const char* key);

    std::string fileName_;
    std::vector<std::string> where_;
    std::unique_ptr<AnimatorController> controller_;
};

}  // namespace ms
