#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"

namespace ms {

// A template object (prototype): an object tree outside every scene that is only ever copied. Its
// components hold field values but never run hooks.
class Template {
public:
    explicit Template(std::string name);
    ~Template();

    const std::string& name() const { return name_; }
    GameObject& root() const { return *root_; }
    GameObject* CreateObject(std::string name, Transform* parent);
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }

private:
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    GameObject* root_;
};

// A field that names a template object; copying a component does not re-point it (it names an asset).
class TemplateRef : public Ref<GameObject> {
public:
    using Ref<GameObject>::Ref;
};

// One engine's templates by name (the engine owns it; see Engine::Services).
class TemplateTable {
public:
    Template* Add(std::unique_ptr<Template> t);  // null when the name is taken
    Template* Find(std::string_view name) const;
    // Every template, by name.
    std::vector<Template*> All() const;
    // Puts `t` in the place of the template of its name (or adds it) and hands back the one it replaced.
    std::unique_ptr<Template> Replace(std::unique_ptr<Template> t);
    void Clear() { table_.clear(); }

private:
    std::map<std::string, std::unique_ptr<Template>, std::less<>> table_;
};

// The running engine's templates, as game code and tests reach them.
class Templates {
public:
    static Template* Add(std::unique_ptr<Template> t);  // null when the name is taken
    static Template* Find(std::string_view name);       // null also when no engine runs
    static void Clear();
};

}  // namespace ms
