/*
 * Walks a written scene or template and proves that its references and template overrides lead
 * somewhere before objects are built from it. CheckScene or CheckTemplate sets the place where
 * Resolve starts, then CheckObject visits each object, its field values through CheckValue, and
 * its children. Paths are followed one name at a time by Child, which crosses from written objects
 * into a built template tree as soon as Proto finds one. The context holds the object, part and
 * field for error messages, so it has to be set before the check it describes. The first error
 * ends the walk.
 */
#include "platform/scene/ReferenceChecker.h"

#include "platform/core/GameObject.h"

namespace ms {

// The lookup is kept by reference, so it must outlive the checker.
ReferenceChecker::ReferenceChecker(std::string file, bool inTemplate, const TemplateLookup& templates)
    : context_(std::move(file)), inTemplate_(inTemplate), templates_(templates) {}

// Needs a checker made with inTemplate false, since Resolve then reads roots_. The list is set
// before the walk because a reference may lead to any root, including a later one.
void ReferenceChecker::CheckScene(const std::vector<ObjectBlueprint>& roots) {
    roots_ = &roots;
    for (const ObjectBlueprint& o : roots) CheckObject(o, "/" + o.name);
}

// Needs a checker made with inTemplate true; Resolve then starts from this root.
void ReferenceChecker::CheckTemplate(const ObjectBlueprint& root) {
    templateRoot_ = &root;
    CheckObject(root, "/" + root.name);
}

void ReferenceChecker::CheckObject(const ObjectBlueprint& o, const std::string& path) {
    context_.SetObject(path);
    for (const ComponentBlueprint& c : o.components) {
        context_.SetPart("component " + c.type->Name());
        for (const FieldBlueprint& f : c.fields) {
            context_.SetField(f.field->name);
            CheckValue(*f.field->type, f.value);
        }
    }
    if (o.IsInstance()) {
        const GameObject* root = templates_.root(o.templateName);
        // Fail throws, so below this line `root` is never null.
        if (!root) context_.Fail("missing template \"" + o.templateName + "\"");
        for (const OverrideBlueprint& s : o.overrides) {
            context_.SetPart("set \"" + s.key + "\"");
            context_.SetField("");
            // Starts at the built template's root and stays in built objects, so target.proto is
            // set when the component is looked up. For "Arm/Hand" the loop steps to Arm, then to
            // Hand; an empty path skips the loop and means the root itself.
            Node target{nullptr, root};
            std::string_view rest = s.childPath;
            while (!rest.empty()) {
                const auto slash = rest.find('/');
                target = Child(target, rest.substr(0, slash));
                if (!target) {
                    context_.Fail("template \"" + o.templateName + "\" has no object \"" + s.childPath + "\"");
                }
                rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
            }
            if (!target.proto->GetComponent(*s.type)) {
                context_.Fail((s.childPath.empty() ? "the root" : "object \"" + s.childPath + "\"") + " of template \"" +
                              o.templateName + "\" has no " + s.type->Name());
            }
            context_.SetField(s.field.field->name);
            CheckValue(*s.field.field->type, s.field.value);
        }
    }
    // Cleared so that this object's last part and field don't linger while its children are
    // checked.
    context_.SetPart("");
    context_.SetField("");
    for (const ObjectBlueprint& child : o.children) CheckObject(child, path + "/" + child.name);
}

void ReferenceChecker::CheckValue(const TypeDesc& type, const ValueBlueprint& v) {
    switch (type.kind) {
        case FieldKind::Object:
            if (!v.isNull && !Resolve(v.text)) context_.Fail("reference \"" + v.text + "\" leads nowhere (no object there)");
            return;
        case FieldKind::Component: {
            if (v.isNull) return;
            const Node n = Resolve(v.text);
            if (!n) context_.Fail("reference \"" + v.text + "\" leads nowhere (no object there)");
            // A type written with the reference takes precedence over the field's declared
            // component type.
            const TypeInfo& want = v.component ? *v.component : *type.componentType;
            if (!FindComponent(n, want)) {
                context_.Fail("reference \"" + v.text + "\": that object has no " + want.Name() + " (it has " +
                              ComponentNames(n) + ")");
            }
            return;
        }
        case FieldKind::Array: {
            // Elements that can't hold a reference need no visit, so a long list of plain numbers
            // costs nothing.
            if (!type.element->IsReference() && type.element->kind != FieldKind::Array &&
                type.element->kind != FieldKind::Record) {
                return;
            }
            // The field name is saved because nested values overwrite it, and restored afterwards.
            // The third item of "doors" is reported as "doors[2]", and a field "target" in a
            // record there as "doors[2].target".
            const std::string base = context_.field();
            for (std::size_t i = 0; i < v.items.size(); ++i) {
                context_.SetField(base + "[" + std::to_string(i) + "]");
                CheckValue(*type.element, v.items[i]);
            }
            context_.SetField(base);
            return;
        }
        case FieldKind::Record: {
            const std::string base = context_.field();
            for (const FieldBlueprint& f : v.fields) {
                context_.SetField(base + "." + f.field->name);
                CheckValue(*f.field->type, f.value);
            }
            context_.SetField(base);
            return;
        }
        default:
            return;
    }
}

// Scene paths are absolute: "/Level/Door" looks for Level among the roots, then for Door below it.
// Template paths are relative to the template's root, and "." is the root itself. An empty node
// means nothing was found, which is also the result for "/" alone.
ReferenceChecker::Node ReferenceChecker::Resolve(std::string_view path) const {
    Node n;
    if (inTemplate_) {
        n.blueprint = templateRoot_;
        if (path == ".") return n;
    } else {
        path.remove_prefix(1);  // the reader made sure it starts with '/'
    }
    bool first = !inTemplate_;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (first) {
            first = false;
            n = {};
            // Only the first name of a scene path is looked up here, as roots have no parent for
            // Child to search. With duplicate names the first root wins.
            for (const ObjectBlueprint& r : *roots_) {
                if (r.name == part) {
                    n.blueprint = &r;
                    break;
                }
            }
        } else {
            n = Child(n, part);
        }
        // Must stop here, because Child would dereference the null blueprint of an empty node.
        if (!n) return n;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return n;
}

// The node must not be empty. Null means a plain written object, and callers then use the
// blueprint's own lists.
const GameObject* ReferenceChecker::Proto(Node n) const {
    if (n.proto) return n.proto;
    return n.blueprint->IsInstance() ? templates_.root(n.blueprint->templateName) : nullptr;
}

ReferenceChecker::Node ReferenceChecker::Child(Node n, std::string_view name) const {
    // When there is a built tree, it alone decides: the blueprint's written children are not tried
    // after a miss. Among children of the same name the first wins.
    if (const GameObject* g = Proto(n)) {
        for (const Transform* t : g->transform().Children()) {
            if (t->gameObject().name() == name) return {nullptr, &t->gameObject()};
        }
        return {};
    }
    for (const ObjectBlueprint& c : n.blueprint->children) {
        if (c.name == name) return {&c, nullptr};
    }
    return {};
}

const TypeInfo* ReferenceChecker::FindComponent(Node n, const TypeInfo& type) const {
    // Returns the type of the component found, which may be more derived than the one asked for.
    if (const GameObject* g = Proto(n)) {
        const Component* c = g->GetComponent(type);
        return c ? &c->Type() : nullptr;
    }
    // Written component lists are searched after the Transform, so asking for a base type it
    // shares with others gives the Transform.
    if (Transform::StaticType().IsA(type)) return &Transform::StaticType();  // every object's first component
    for (const ComponentBlueprint& c : n.blueprint->components) {
        if (c.type->IsA(type)) return c.type;
    }
    return nullptr;
}

std::string ReferenceChecker::ComponentNames(Node n) const {
    std::string s = "Transform";
    if (const GameObject* g = Proto(n)) {
        // Starts at 1 because the Transform is already in the string.
        for (std::size_t i = 1; i < g->Components().size(); ++i) s += ", " + g->Components()[i]->Type().Name();
    } else {
        for (const ComponentBlueprint& c : n.blueprint->components) s += ", " + c.type->Name();
    }
    return s;
}

}  // namespace ms
