#pragma once

#include <atomic>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/Blueprint.h"
#include "platform/scene/DataContext.h"

namespace ms {

// Turns a scene or template document into blueprints, checking every key, type, value shape and
// name against the registered component types, templates and assets. References are checked
// afterwards by ReferenceChecker, once the whole tree is known. Errors throw DataError.
class BlueprintReader {
public:
    static constexpr int kMaxObjectDepth = 64;

    // `inTemplate`: object paths in values are relative to the template root ("." is the root);
    // otherwise they are absolute scene paths ("/A/B").
    BlueprintReader(std::string file, bool inTemplate, const TemplateLookup& templates);

    // {"objects": [...]}. `progress`, when given, moves from `from` to `to` as root objects are read.
    std::vector<ObjectBlueprint> ReadScene(const nlohmann::json& doc, std::atomic<float>* progress = nullptr,
                                           float from = 0.0f, float to = 1.0f);
    // One object, the root of the template `name`.
    ObjectBlueprint ReadTemplate(const nlohmann::json& doc, const std::string& name);

    std::size_t objectCount() const { return objectCount_; }

    // One value of the given type; the context says where it is for messages.
    void ReadValue(const nlohmann::json& j, const TypeDesc& type, ValueBlueprint& out);
    DataContext& context() { return context_; }

private:
    void ReadObject(const nlohmann::json& j, const std::string& parentPath, int depth, ObjectBlueprint& out,
                    const std::string* fixedName = nullptr);
    void ReadInstance(const nlohmann::json& j, ObjectBlueprint& out);
    void ReadComponent(const nlohmann::json& j, ComponentBlueprint& out);
    void ReadOverrides(const nlohmann::json& j, ObjectBlueprint& out);
    void ReadChildren(const nlohmann::json& j, const std::string& path, int depth, std::vector<ObjectBlueprint>& out);
    void ReadField(const FieldInfo& field, const std::string& owner, const nlohmann::json& j, FieldBlueprint& out);
    // The field's registered limits (a number range, a list of names).
    void CheckLimits(const FieldInfo& field, const ValueBlueprint& v);
    std::string ReadName(const nlohmann::json& j);
    std::string ReadPath(const nlohmann::json& j);
    Vec3 ReadVector(const nlohmann::json& j, const char* what);
    int ReadInt(const nlohmann::json& j);
    float ReadFloat(const nlohmann::json& j);
    void CheckUniqueNames(const std::vector<ObjectBlueprint>& siblings, const std::string& parentPath);

    DataContext context_;
    bool inTemplate_;
    const TemplateLookup& templates_;
    std::size_t objectCount_ = 0;
};

}  // namespace ms
