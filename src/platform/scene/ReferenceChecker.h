#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Blueprint.h"
#include "platform/scene/DataContext.h"

namespace ms {

// Checks that every object and component reference in a document leads somewhere, and that every
// "set" entry of a template instance names an object and component the template has. Paths walk the
// written objects and, below template instances, the built template trees. Errors throw DataError.
class ReferenceChecker {
public:
    ReferenceChecker(std::string file, bool inTemplate, const TemplateLookup& templates);

    void CheckScene(const std::vector<ObjectBlueprint>& roots);
    void CheckTemplate(const ObjectBlueprint& root);

private:
    // A place in the document: a written object, or an object inside a built template.
    struct Node {
        const ObjectBlueprint* blueprint = nullptr;
        const GameObject* proto = nullptr;
        explicit operator bool() const { return blueprint || proto; }
    };

    void CheckObject(const ObjectBlueprint& o, const std::string& path);
    void CheckValue(const TypeDesc& type, const ValueBlueprint& v);
    Node Resolve(std::string_view path) const;
    Node Child(Node n, std::string_view name) const;
    const GameObject* Proto(Node n) const;  // the built object standing for an instance node
    // The first component on the node that is a `type`; null when none.
    const TypeInfo* FindComponent(Node n, const TypeInfo& type) const;
    std::string ComponentNames(Node n) const;

    DataContext context_;
    bool inTemplate_;
    const TemplateLookup& templates_;
    const std::vector<ObjectBlueprint>* roots_ = nullptr;
    const ObjectBlueprint* templateRoot_ = nullptr;
};

}  // namespace ms
