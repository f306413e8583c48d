#pragma once

// Scene and template contents as read from data: plain values, checked against the registered
// types, and no engine objects, so that reading and checking can run on a loading thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace ms {

class GameObject;

struct FieldBlueprint;

// One field value; which members are used depends on the field's TypeDesc kind.
struct ValueBlueprint {
    bool flag = false;
    int integer = 0;
    float number = 0.0f;
    Vec3 vector;
    Color color;
    std::string text;                     // string; object path; template name
    const Asset* asset = nullptr;
    const TypeInfo* component = nullptr;  // component reference that names its component type
    bool isNull = false;                  // references, templates and assets
    std::vector<ValueBlueprint> items;    // arrays
    std::vector<FieldBlueprint> fields;   // records
};

struct FieldBlueprint {
    const FieldInfo* field = nullptr;
    ValueBlueprint value;
};

struct ComponentBlueprint {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<FieldBlueprint> fields;
};

// A "set" entry of a template instance: one field of one component at or below the instance root.
struct OverrideBlueprint {
    std::string key;        // as written, for messages
    std::string childPath;  // relative to the instance root; empty for the root itself
    const TypeInfo* type = nullptr;
    FieldBlueprint field;
};

struct ObjectBlueprint {
    std::string name;
    std::string templateName;  // set for a template instance
    // Unset values keep the defaults (plain objects) or the template's values (instances).
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vec3> position;
    std::optional<Vec3> rotation;  // Euler degrees
    std::optional<Vec3> scale;
    std::vector<ComponentBlueprint> components;
    std::vector<OverrideBlueprint> overrides;
    std::vector<ObjectBlueprint> children;

    bool IsInstance() const { return !templateName.empty(); }
};

struct SceneBlueprint {
    std::string name;
    std::string file;
    std::vector<ObjectBlueprint> objects;
    std::size_t objectCount = 0;  // written objects, template contents not counted
};

// How a document finds templates: whether a name exists, and its built root (null when missing);
// and the assets its fields may name (none when null).
struct TemplateLookup {
    std::function<bool(std::string_view)> exists;
    std::function<const GameObject*(std::string_view)> root;
    const AssetTable* assets = nullptr;
};

}  // namespace ms
