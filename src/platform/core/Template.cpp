/*
 * Builds object trees that belong to no scene and keeps them by name for one engine. A Template
 * owns its objects in a flat list, while their transforms carry the tree's links. TemplateTable
 * owns the templates, and the static Templates calls forward to the table registered with the
 * current engine.
 */
#include "platform/core/Template.h"

#include "platform/core/Engine.h"

namespace ms {

Template::Template(std::string name) : name_(std::move(name)) { root_ = CreateObject(name_, nullptr); }

Template::~Template() = default;

GameObject* Template::CreateObject(std::string name, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), nullptr));
    GameObject* o = owned.get();
    objects_.push_back(std::move(owned));
    if (parent) {
        // Both directions are linked by hand, so the local values stay as constructed and no stamp
        // changes.
        o->transform_->parent_ = parent;
        parent->children_.push_back(o->transform_);
    }
    return o;
}

Template* TemplateTable::Add(std::unique_ptr<Template> t) {
    // When the name is taken, try_emplace leaves `t` unmoved, and the rejected template is
    // destroyed with the parameter.
    auto [it, added] = table_.try_emplace(t->name(), std::move(t));
    return added ? it->second.get() : nullptr;
}

Template* TemplateTable::Find(std::string_view name) const {
    auto it = table_.find(name);
    return it == table_.end() ? nullptr : it->second.get();
}

std::vector<Template*> TemplateTable::All() const {
    std::vector<Template*> out;
    out.reserve(table_.size());
    for (const auto& [name, t] : table_) out.push_back(t.get());
    return out;
}

std::unique_ptr<Template> TemplateTable::Replace(std::unique_ptr<Template> t) {
    // Indexing creates an empty slot for a new name, so the swap then hands back null.
    std::unique_ptr<Template>& slot = table_[t->name()];
    std::swap(slot, t);
    return t;
}

Template* Templates::Add(std::unique_ptr<Template> t) { return Engine::Current().Services().Get<TemplateTable>().Add(std::move(t)); }

Template* Templates::Find(std::string_view name) {
    return Engine::HasCurrent() ? Engine::Current().Services().Get<TemplateTable>().Find(name) : nullptr;
}

void Templates::Clear() {
    if (Engine::HasCurrent()) Engine::Current().Services().Get<TemplateTable>().Clear();
}

}  // namespace ms
