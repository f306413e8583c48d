/*
 * Builds objects in two phases. BuildObject and Fill create the tree and its components and write
 * values through Apply, which queues non-null object and component references; ResolvePending then
 * finds their targets and writes the ids. During a build exactly one of scene_ and template_ is
 * set, and it decides where objects are created and where paths start. Queued entries point into
 * the blueprint and into component fields, so both must stay in place until the queue is resolved.
 * Problems leave as DataError, with the tree partly built.
 */
#include "platform/scene/BlueprintBuilder.h"

#include "platform/core/ReferenceMap.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/scene/DataError.h"

namespace ms {

void BlueprintBuilder::BuildScene(const std::vector<ObjectBlueprint>& roots, Scene& scene) {
    scene_ = &scene;
    template_ = nullptr;
    // A build that threw may have left entries that point at its own objects.
    pending_.clear();
    for (const ObjectBlueprint& o : roots) BuildObject(o, nullptr);
    ResolvePending();
}

void BlueprintBuilder::BuildTemplate(const ObjectBlueprint& root, Template& into) {
    scene_ = nullptr;
    template_ = &into;
    pending_.clear();
    // A template based on another starts as a copy of it, and Fill then lays its own values on
    // top, so the order matters.
    if (root.IsInstance()) CopyPrototype(*templates_.root(root.templateName), into.root());
    Fill(into.root(), root);
    for (const ObjectBlueprint& child : root.children) BuildObject(child, &into.root().transform());
    ResolvePending();
}

GameObject* BlueprintBuilder::BuildObject(const ObjectBlueprint& o, Transform* parent) {
    GameObject* object = nullptr;
    if (o.IsInstance()) {
        const GameObject* source = templates_.root(o.templateName);
        if (!source) throw DataError("missing template \"" + o.templateName + "\"");
        if (scene_) {
            object = scene_->Instantiate(*source, parent);  // build mode: waits with the rest
        } else {
            object = template_->CreateObject(o.name, parent);
            CopyPrototype(*source, *object);
        }
        // Instantiate is not given the name, and path lookups go by it.
        object->SetName(o.name);
    } else {
        object = scene_ ? scene_->CreateObject(o.name, parent) : template_->CreateObject(o.name, parent);
    }
    // Runs before the object's own children are made, so overrides are looked up only among what
    // came from the template.
    Fill(*object, o);
    for (const ObjectBlueprint& child : o.children) BuildObject(child, &object->transform());
    return object;
}

// Unset values are skipped, which leaves an instance with what its template gave it.
void BlueprintBuilder::Fill(GameObject& object, const ObjectBlueprint& o) {
    Transform& t = object.transform();
    if (o.tag) object.SetTag(*o.tag);
    if (o.layer) object.SetLayer(*o.layer);
    if (o.position) t.SetLocalPosition(*o.position);
    if (o.rotation) t.SetLocalEulerAngles(*o.rotation);
    if (o.scale) t.SetLocalScale(*o.scale);
    if (o.active) object.SetActive(*o.active);  // not yet in the world: only the flag changes
    for (const ComponentBlueprint& cb : o.components) {
        Component* c = object.AddComponent(*cb.type);
        if (!c) throw DataError(cb.type->Name() + " cannot be created on \"" + o.name + "\"");
        c->SetEnabled(cb.enabled);
        for (const FieldBlueprint& f : cb.fields) Apply(*f.field->type, f.field->In(c), f.value);
    }
    // Each step takes one name off the path: "Body/Gun" finds child "Body", then "Gun" below it.
    // The first child of that name wins, and an empty path stays at the instance root.
    for (const OverrideBlueprint& s : o.overrides) {
        GameObject* target = &object;
        std::string_view rest = s.childPath;
        while (target && !rest.empty()) {
            const auto slash = rest.find('/');
            const std::string_view part = rest.substr(0, slash);
            GameObject* next = nullptr;
            for (Transform* child : target->transform().Children()) {
                if (child->gameObject().name() == part) {
                    next = &child->gameObject();
                    break;
                }
            }
            target = next;
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        }
        Component* c = target ? target->GetComponent(*s.type) : nullptr;
        // One test covers both a broken path and an object without that component.
        if (!c) throw DataError("set \"" + s.key + "\" has no target in \"" + o.name + "\"");
        Apply(*s.field.field->type, s.field.field->In(c), s.field.value);
    }
}

void BlueprintBuilder::CopyPrototype(const GameObject& source, GameObject& into) {
    std::vector<std::pair<ObjectId, ObjectId>> ids;
    // Taken before the copy so that the loop below visits the objects CopyTree adds. The object
    // copied onto existed already and is remapped separately.
    const std::size_t firstNew = template_->Objects().size();
    CopyTree(source, into, ids);
    // Copied fields still hold the source's ids. They are mapped once the whole tree exists,
    // because a reference may point to an object copied later than its holder.
    const ReferenceMap map(ids);
    auto remapObject = [&map](GameObject& o) {
        for (const auto& c : o.Components()) map.Apply(*c);
    };
    remapObject(into);
    for (std::size_t i = firstNew; i < template_->Objects().size(); ++i) remapObject(*template_->Objects()[i]);
}

void BlueprintBuilder::CopyTree(const GameObject& source, GameObject& into,
                                std::vector<std::pair<ObjectId, ObjectId>>& ids) {
    into.SetTag(source.tag());
    into.SetLayer(source.layer());
    into.SetActive(source.activeSelf());
    const Transform& st = source.transform();
    Transform& it = into.transform();
    it.SetLocalPosition(st.localPosition());
    it.SetLocalRotation(st.localRotation());
    it.SetLocalScale(st.localScale());
    ids.emplace_back(source.Id(), into.Id());
    ids.emplace_back(st.Id(), it.Id());
    // Slot 0 is the Transform, which the new object already has and whose values were copied
    // above.
    for (std::size_t i = 1; i < source.Components().size(); ++i) {
        Component& sc = *source.Components()[i];
        Component* cc = into.AddComponent(sc.Type());
        if (!cc) continue;
        cc->SetEnabled(sc.IsEnabled());
        for (const FieldInfo* f : sc.Type().AllFields()) {
            // Run state is left out, so the copy keeps a fresh component's values there.
            if (!f->runState) f->type->copy(f->In(cc), f->In(&sc));
        }
        ids.emplace_back(sc.Id(), cc->Id());
    }
    for (const Transform* child : st.Children()) {
        GameObject* copy = template_->CreateObject(child->gameObject().name(), &it);
        CopyTree(child->gameObject(), *copy, ids);
    }
}

// Writes through an untyped pointer, so the description must match the field exactly. Arrays and
// records recurse down to plain values.
void BlueprintBuilder::Apply(const TypeDesc& type, void* field, const ValueBlueprint& v) {
    switch (type.kind) {
        case FieldKind::Bool: *static_cast<bool*>(field) = v.flag; return;
        case FieldKind::Int: *static_cast<int*>(field) = v.integer; return;
        case FieldKind::Float: *static_cast<float*>(field) = v.number; return;
        case FieldKind::String: *static_cast<std::string*>(field) = v.text; return;
        case FieldKind::Vector: *static_cast<Vec3*>(field) = v.vector; return;
        case FieldKind::Color: *static_cast<Color*>(field) = v.color; return;
        case FieldKind::Object:
        case FieldKind::Component:
            if (v.isNull) {
                static_cast<RefBase*>(field)->SetId({});
            } else {
                pending_.push_back({field, &type, &v});  // the target may not exist yet
            }
            return;
        case FieldKind::Template: {
            // Found by name among built templates, so unlike an object reference it needs no
            // waiting.
            const GameObject* root = v.isNull ? nullptr : templates_.root(v.text);
            if (!v.isNull && !root) throw DataError("missing template \"" + v.text + "\"");
            static_cast<RefBase*>(field)->SetId(root ? root->Id() : ObjectId{});
            return;
        }
        case FieldKind::Asset:
            type.setAsset(field, v.asset);
            return;
        case FieldKind::Array:
            // Sized before any element is written: a queued reference keeps its element's address,
            // which a later resize could move.
            type.resize(field, v.items.size());
            for (std::size_t i = 0; i < v.items.size(); ++i) Apply(*type.element, type.at(field, i), v.items[i]);
            return;
        case FieldKind::Record:
            // The record's address is the base for its fields; those not listed keep their values.
            for (const FieldBlueprint& f : v.fields) Apply(*f.field->type, f.field->In(field), f.value);
            return;
        case FieldKind::Operation:  // never in data
            return;
    }
}

// In a template, paths start below its root, so "Body/Gun" is a grandchild of the root, and "." or
// an empty path is the root itself. A name that is not found ends the walk with null.
GameObject* BlueprintBuilder::FindObject(std::string_view path) const {
    if (scene_) return scene_->FindByPath(path);
    GameObject* o = &template_->root();
    if (path == ".") return o;
    while (o && !path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        GameObject* next = nullptr;
        for (Transform* child : o->transform().Children()) {
            if (child->gameObject().name() == part) {
                next = &child->gameObject();
                break;
            }
        }
        o = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return o;
}

void BlueprintBuilder::ResolvePending() {
    for (const Pending& p : pending_) {
        GameObject* o = FindObject(p.value->text);
        if (!o) throw DataError("reference \"" + p.value->text + "\" leads nowhere");
        ObjectId id = o->Id();
        if (p.type->kind == FieldKind::Component) {
            // A component type named in the data takes precedence over the one the field declares.
            const TypeInfo& want = p.value->component ? *p.value->component : *p.type->componentType;
            const Component* c = o->GetComponent(want);
            if (!c) throw DataError("reference \"" + p.value->text + "\": that object has no " + want.Name());
            // A component reference stores the component's id in place of its object's.
            id = c->Id();
        }
        static_cast<RefBase*>(p.field)->SetId(id);
    }
    // The entries point into the caller's blueprint, which need not outlive the build.
    pending_.clear();
}

}  // namespace ms
