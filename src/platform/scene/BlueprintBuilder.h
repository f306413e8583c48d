#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/scene/Blueprint.h"

namespace ms {

class GameObject;
class Scene;
class Template;
class Transform;

// Makes engine objects from checked blueprints, on the main thread: objects, components and field
// values first, then references, which resolve against the finished tree. Nothing wakes here: a
// scene must be in build mode and wakes when it becomes active; templates never wake.
class BlueprintBuilder {
public:
    explicit BlueprintBuilder(const TemplateLookup& templates) : templates_(templates) {}

    void BuildScene(const std::vector<ObjectBlueprint>& roots, Scene& scene);
    void BuildTemplate(const ObjectBlueprint& root, Template& into);

private:
    struct Pending {
        void* field;
        const TypeDesc* type;
        const ValueBlueprint* value;
    };

    GameObject* BuildObject(const ObjectBlueprint& o, Transform* parent);
    void Fill(GameObject& object, const ObjectBlueprint& o);
    // Copies a built template tree onto `into` (an object of the template being built).
    void CopyPrototype(const GameObject& source, GameObject& into);
    void CopyTree(const GameObject& source, GameObject& into, std::vector<std::pair<ObjectId, ObjectId>>& ids);
    void Apply(const TypeDesc& type, void* field, const ValueBlueprint& v);
    void ResolvePending();
    GameObject* FindObject(std::string_view path) const;

    const TemplateLookup& templates_;
    Scene* scene_ = nullptr;
    Template* template_ = nullptr;
    std::vector<Pending> pending_;
};

}  // namespace ms
