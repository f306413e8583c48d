/*
 * Reads, writes, resizes and compares component fields whose types are known only through a
 * TypeDesc. Resolve turns a path into a type and a raw storage address; Get and Set then switch on
 * the type's kind to cast that address, so the two must stay paired. Set asks Accepts before it
 * stores a reference. Equal walks arrays and records recursively and, through SameReference and
 * PlaceIn, can match references by their position in two trees. The calls that take an error
 * string fill it whenever they return false.
 */
#include "platform/core/FieldEditor.h"

#include <charconv>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"

namespace ms {
namespace {

// Valid only for storage of the Object, Component and Template kinds, which is read here through
// the common RefBase.
const RefBase& AsRef(const void* address) { return *static_cast<const RefBase*>(address); }

// Where an object sits in the tree below `root`: child indexes from the root down, then the component's
// index on its object (-1 for the object itself). False when it is not in that tree.
bool PlaceIn(const Object* target, const GameObject* root, std::vector<int>& place) {
    place.clear();
    if (!target || !root) return false;
    const GameObject* object = dynamic_cast<const GameObject*>(target);
    int component = -1;
    if (!object) {
        const auto* c = dynamic_cast<const Component*>(target);
        if (!c) return false;
        object = &c->gameObject();
        const auto& all = object->Components();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].get() == c) component = static_cast<int>(i);
    }
    // Climbs from the object to the root, so each index goes in at the front to end up in
    // root-down order. Running out of parents before meeting `root` means the object lies outside
    // that tree.
    for (const GameObject* o = object; o != root; o = &o->transform().parent()->gameObject()) {
        const Transform* parent = o->transform().parent();
        if (!parent) return false;
        const auto& siblings = parent->Children();
        for (std::size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i] == &o->transform()) place.insert(place.begin(), static_cast<int>(i));
    }
    // Added last and for objects too, so that an object, {1, -1}, never equals its own first
    // component, {1, 0}.
    place.push_back(component);
    return true;
}

bool SameReference(const void* a, const void* b, const GameObject* rootA, const GameObject* rootB) {
    const Object* ta = AsRef(a).GetObject();
    const Object* tb = AsRef(b).GetObject();
    // Also covers two references that both name nothing. If just one is empty, PlaceIn fails for
    // it below and the two differ.
    if (ta == tb) return true;
    if (!rootA || !rootB) return false;
    std::vector<int> pa, pb;
    return PlaceIn(ta, rootA, pa) && PlaceIn(tb, rootB, pb) && pa == pb;
}

}  // namespace

// Consumes `rest` from the left while `owner` and `type` describe the value reached so far.
// "waypoints[2].position" takes the field "waypoints", then element 2 of that array, then the
// field "position" of the record in that element. `out` is set only on success.
bool FieldEditor::Resolve(Component& c, std::string_view path, Slot& out, std::string& error) {
    void* owner = &c;
    const TypeDesc* type = nullptr;
    std::string_view rest = path;
    bool first = true;
    while (!rest.empty()) {
        if (rest.front() == '[') {
            const std::size_t close = rest.find(']');
            std::size_t index = 0;
            // A null `type` means the path starts with '[', before any field was named; it has to
            // be tested before the kind is read. In "[2x]" parsing stops at the 'x' short of the
            // bracket, so the index is refused.
            if (!type || type->kind != FieldKind::Array || close == std::string_view::npos ||
                std::from_chars(rest.data() + 1, rest.data() + close, index).ptr != rest.data() + close) {
                error = "\"" + std::string(path) + "\": an index is only for an array field";
                return false;
            }
            // The bound is taken from the array as it is now, and must be checked before at() is
            // asked for the element.
            if (index >= type->size(owner)) {
                error = "\"" + std::string(path) + "\": index " + std::to_string(index) + " is past the end (" +
                        std::to_string(type->size(owner)) + " elements)";
                return false;
            }
            owner = type->at(owner, index);
            type = type->element;
            rest.remove_prefix(close + 1);
            continue;
        }
        // The first name has no dot before it and is looked up in the component's own type; later
        // names need a dot and a record to look in.
        if (!first) {
            if (rest.front() != '.' || !type || type->kind != FieldKind::Record) {
                error = "\"" + std::string(path) + "\": only a record has fields below it";
                return false;
            }
            rest.remove_prefix(1);
        }
        // A name runs up to the next dot or bracket. That delimiter stays in `rest`, because the
        // next round uses it to tell a field from an index.
        const std::size_t end = rest.find_first_of(".[");
        const std::string_view name = rest.substr(0, end);
        const FieldInfo* f = first ? c.Type().FindField(name) : type->record->FindField(name);
        if (!f) {
            error = "\"" + std::string(path) + "\": " + (first ? c.Type().Name() : type->record->name) +
                    " has no field \"" + std::string(name) + "\"";
            return false;
        }
        // The field's address is computed from the storage that holds it, so `owner` must still be
        // the enclosing component or record here.
        owner = f->In(owner);
        type = f->type;
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
        first = false;
    }
    // Reached with no type only when the path was empty and the loop never ran.
    if (!type) {
        error = "no field named";
        return false;
    }
    out = {type, owner};
    return true;
}

bool FieldEditor::Read(Component& c, std::string_view path, EditValue& out, std::string& error) {
    Slot slot;
    if (!Resolve(c, path, slot, error)) return false;
    // Resolve may succeed on a whole array or record, for which Get has no value; the message then
    // describes the type that was found.
    if (Get(*slot.type, slot.address, out)) return true;
    error = "\"" + std::string(path) + "\" is " + slot.type->Describe() + ", which holds no single value";
    return false;
}

bool FieldEditor::Write(Component& c, std::string_view path, const EditValue& value, std::string& error) {
    Slot slot;
    if (!Resolve(c, path, slot, error)) return false;
    if (Set(*slot.type, slot.address, value, error)) return true;
    // Set knows nothing of the path and reports only the reason, so the path is put in front of it
    // here.
    error = "\"" + std::string(path) + "\": " + error;
    return false;
}

// The static type of each assigned value picks the variant's alternative, which is the one Set
// expects back for that kind. On false `out` is left as it was.
bool FieldEditor::Get(const TypeDesc& type, const void* address, EditValue& out) {
    switch (type.kind) {
        case FieldKind::Bool: out = *static_cast<const bool*>(address); return true;
        case FieldKind::Int: out = *static_cast<const int*>(address); return true;
        case FieldKind::Float: out = *static_cast<const float*>(address); return true;
        case FieldKind::String: out = *static_cast<const std::string*>(address); return true;
        case FieldKind::Vector: out = *static_cast<const Vec3*>(address); return true;
        case FieldKind::Color: out = *static_cast<const Color*>(address); return true;
        case FieldKind::Object:
        case FieldKind::Component:
        case FieldKind::Template: {
            // A removed target reads as none, as the reference itself does.
            const Object* target = AsRef(address).GetObject();
            out = target ? target->Id() : ObjectId{};
            return true;
        }
        default: return false;
    }
}

// Each case checks the value before it stores anything, so a refused value leaves the field
// unchanged.
bool FieldEditor::Set(const TypeDesc& type, void* address, const EditValue& value, std::string& error) {
    // Returns false so that a case can set the message and leave in one statement.
    const auto expect = [&](const char* what) {
        error = "expected " + std::string(what) + " for " + type.Describe();
        return false;
    };
    switch (type.kind) {
        case FieldKind::Bool:
            if (!std::holds_alternative<bool>(value)) return expect("a flag");
            *static_cast<bool*>(address) = std::get<bool>(value);
            return true;
        case FieldKind::Int:
            // Only the int alternative is taken: a float is refused even when it is whole, such as
            // 2.0, and so is a flag.
            if (const int* i = std::get_if<int>(&value)) *static_cast<int*>(address) = *i;
            else return expect("a whole number");
            return true;
        case FieldKind::Float:
            // A whole number is a fine float, as in scene data.
            if (const float* f = std::get_if<float>(&value)) *static_cast<float*>(address) = *f;
            else if (const int* i = std::get_if<int>(&value)) *static_cast<float*>(address) = static_cast<float>(*i);
            else return expect("a number");
            return true;
        case FieldKind::String:
            if (!std::holds_alternative<std::string>(value)) return expect("text");
            *static_cast<std::string*>(address) = std::get<std::string>(value);
            return true;
        case FieldKind::Vector:
            if (!std::holds_alternative<Vec3>(value)) return expect("a vector");
            *static_cast<Vec3*>(address) = std::get<Vec3>(value);
            return true;
        case FieldKind::Color:
            if (!std::holds_alternative<Color>(value)) return expect("a colour");
            *static_cast<Color*>(address) = std::get<Color>(value);
            return true;
        case FieldKind::Object:
        case FieldKind::Component:
        case FieldKind::Template: {
            if (!std::holds_alternative<ObjectId>(value)) return expect("an object");
            const ObjectId id = std::get<ObjectId>(value);
            const Object* target = Object::Find(id);
            // An empty id skips the check, since clearing a reference is allowed for all three
            // kinds. A non-empty id whose object is gone gives a null target, which Accepts
            // refuses.
            if (!id.IsEmpty() && !Accepts(type, target)) {
                error = (target ? "\"" + target->DebugName() + "\"" : std::string("a removed object")) +
                        " cannot go into " + type.Describe();
                return false;
            }
            static_cast<RefBase*>(address)->SetId(target ? id : ObjectId{});
            return true;
        }
        default: error = type.Describe() + " holds no single value"; return false;
    }
}

bool FieldEditor::Resize(const TypeDesc& type, void* address, std::size_t size, std::string& error) {
    if (type.kind != FieldKind::Array) {
        error = type.Describe() + " is not an array";
        return false;
    }
    type.resize(address, size);
    return true;
}

// Null is refused here, so a caller that allows an empty reference must handle that before asking,
// as Set does.
bool FieldEditor::Accepts(const TypeDesc& type, const Object* target) {
    if (!target) return false;
    switch (type.kind) {
        case FieldKind::Object: {
            const auto* o = dynamic_cast<const GameObject*>(target);
            // A prototype is a GameObject too, so the class alone does not keep template objects
            // out of a scene object field.
            return o && !o->IsPrototype();
        }
        case FieldKind::Template: {
            const auto* o = dynamic_cast<const GameObject*>(target);
            // Only the root of a template will do; a prototype with a parent is a part inside one.
            return o && o->IsPrototype() && !o->transform().parent();
        }
        case FieldKind::Component: {
            const auto* c = dynamic_cast<const Component*>(target);
            // A field without a component type takes nothing. Otherwise the component's type must
            // be the field's type or derive from it.
            return c && type.componentType && c->Type().IsA(*type.componentType);
        }
        default: return false;
    }
}

std::vector<const Object*> FieldEditor::Candidates(const TypeDesc& type, const Scene& scene,
                                                   const TemplateTable* templates) {
    std::vector<const Object*> out;
    // Template roots come from the table and not from the scene; without a table the list is
    // empty.
    if (type.kind == FieldKind::Template) {
        if (templates)
            for (const Template* t : templates->All()) out.push_back(&t->root());
        return out;
    }
    for (const auto& o : scene.Objects()) {
        // Objects waiting to be removed are still in the scene's list, but a reference to one
        // would soon name nothing.
        if (o->IsPendingRemoval()) continue;
        if (type.kind == FieldKind::Object) out.push_back(o.get());
        else if (type.kind == FieldKind::Component)
            for (const auto& c : o->Components())
                if (Accepts(type, c.get())) out.push_back(c.get());
    }
    return out;
}

// Both addresses must hold values of this same type. The roots are handed down unchanged through
// arrays and records, so references nested at any depth are compared in the same way.
bool FieldEditor::Equal(const TypeDesc& type, const void* a, const void* b, const GameObject* rootA,
                        const GameObject* rootB) {
    switch (type.kind) {
        case FieldKind::Bool: return *static_cast<const bool*>(a) == *static_cast<const bool*>(b);
        case FieldKind::Int: return *static_cast<const int*>(a) == *static_cast<const int*>(b);
        // Exact comparison: there is no tolerance, and a NaN differs even from itself.
        case FieldKind::Float: return *static_cast<const float*>(a) == *static_cast<const float*>(b);
        case FieldKind::String: return *static_cast<const std::string*>(a) == *static_cast<const std::string*>(b);
        case FieldKind::Vector: {
            const Vec3& va = *static_cast<const Vec3*>(a);
            const Vec3& vb = *static_cast<const Vec3*>(b);
            return va.x == vb.x && va.y == vb.y && va.z == vb.z;
        }
        case FieldKind::Color: return *static_cast<const Color*>(a) == *static_cast<const Color*>(b);
        case FieldKind::Object:
        case FieldKind::Component: return SameReference(a, b, rootA, rootB);
        case FieldKind::Template: {
            // Template roots are compared by name: a reload replaces them with new ones of the same name.
            const Object* ta = AsRef(a).GetObject();
            const Object* tb = AsRef(b).GetObject();
            return ta == tb || (ta && tb && ta->DebugName() == tb->DebugName());
        }
        case FieldKind::Asset: return type.getAsset(a) == type.getAsset(b);
        case FieldKind::Array: {
            const std::size_t n = type.size(a);
            // Lengths are compared first, so every index below is valid in both arrays; two empty
            // arrays are equal.
            if (n != type.size(b)) return false;
            for (std::size_t i = 0; i < n; ++i)
                if (!Equal(*type.element, type.at(const_cast<void*>(a), i), type.at(const_cast<void*>(b), i), rootA, rootB))
                    return false;
            return true;
        }
        case FieldKind::Record:
            // The accessors take non-const pointers, hence the casts; the values are only read. A
            // record without fields equals any other of its type.
            for (const FieldInfo& f : type.record->fields)
                if (!Equal(*f.type, f.In(const_cast<void*>(a)), f.In(const_cast<void*>(b)), rootA, rootB)) return false;
            return true;
        case FieldKind::Operation: return true;  // run state, never data
    }
    return false;
}

}  // namespace ms
