#include "platform/core/Template.h"

#include <map>

namespace ms {
namespace {

std::map<std::string, std::unique_ptr<Template>, std::less<>>& Table() {
    static std::map<std::string, std::unique_ptr<Template>, std::less<>> table;
    return table;
}

}  // namespace

Template::Template(std::string name) : name_(std::move(name)) { root_ = CreateObject(name_, nullptr); }

Template::~Template() = default;

GameObject* Template::CreateObject(std::string name, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), nullptr));
    GameObject* o = owned.get();
    objects_.push_back(std::move(owned));
    if (parent) {
        o->transform_->parent_ = parent;
        parent->children_.push_back(o->transform_);
    }
    return o;
}

Template* Templates::Add(std::unique_ptr<Template> t) {
    auto [it, added] = Table().try_emplace(t->name(), std::move(t));
    return added ? it->second.get() : nullptr;
}

Template* Templates::Find(std::string_view name) {
    auto& table = Table();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second.get();
}

void Templates::Clear() { Table().clear(); }

}  // namespace ms
