/*
 * Resolves a dotted path such as /A/B.list[2].x against a live scene, then reads or writes the
 * value it ends at. ParseSegments cuts the text, Walker follows it segment by segment, and a
 * Cursor records the place reached: an object, a component, typed field storage, or a computed
 * value behind a getter and an optional setter. ValuePath::Read and ValuePath::Write resolve the
 * path afresh on each call, then hand fields to ReadStorage or WriteStorage and computed values to
 * the cursor's own functions. Cursors hold raw pointers into the scene, so they are meant to be
 * used at once and not kept. Failures return false and leave a message in the error string.
 */
#include "platform/scenario/ValuePath.h"

#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"

namespace ms {
namespace {

using Getter = std::function<bool(PathValue&, std::string&)>;
using Setter = std::function<bool(const PathValue&, std::string&)>;

// Where a path has got to: an object, a component, field storage, or a computed value.
struct Cursor {
    // Decides which of the members below carry meaning; the others keep their null or empty
    // defaults. A default Cursor is a Value with no getter, so it must be filled in before it is
    // read.
    enum class Kind { Object, Component, Field, Value } kind = Kind::Value;
    GameObject* object = nullptr;
    Component* component = nullptr;
    const TypeDesc* type = nullptr;  // Field
    // Raw address inside live storage, not a copy: writing through it changes the scene directly.
    // It is good only while the owning object exists and the storage around it stays in place.
    void* addr = nullptr;            // Field
    // Returns false and fills its string argument when there is nothing to read at that moment.
    Getter get;                      // Value
    Setter set;                      // Value; empty when read-only

    static Cursor Of(GameObject* o) { Cursor c; c.kind = Kind::Object; c.object = o; return c; }
    static Cursor Of(Component* comp) { Cursor c; c.kind = Kind::Component; c.component = comp; return c; }
    static Cursor Field(const TypeDesc* t, void* a) { Cursor c; c.kind = Kind::Field; c.type = t; c.addr = a; return c; }
    // The kind is not set here because Value is already the default. Leaving out the setter is
    // what makes a value read-only: Write tests for the empty function.
    static Cursor Value(Getter g, Setter s = {}) {
        Cursor c;
        c.get = std::move(g);
        c.set = std::move(s);
        return c;
    }
};

// The string views point into the path passed to ParseSegments, so that text must outlive the
// segments. For list[2][0], text is the whole of it, name is list and indices are 2 and 0.
struct Segment {
    std::string_view text;  // as written, with its indices
    std::string_view name;
    std::vector<long> indices;
};

// Splits at dots only, so slashes stay inside a segment: /A/B.list[2].x gives /A/B, list[2] and x.
// On success there is at least one segment, which Resolve relies on when it takes segments_[0].
bool ParseSegments(std::string_view path, std::vector<Segment>& out, std::string& error) {
    std::size_t start = 0;
    // The test is <= so that an empty path, or one ending in a dot, still gets a last pass with
    // empty text and is refused below. For "a." start becomes 2, equal to the size; with < the
    // trailing dot would be accepted silently.
    while (start <= path.size()) {
        const std::size_t dot = path.find('.', start);
        const std::string_view text = path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        Segment seg{text, text, {}};
        const std::size_t bracket = text.find('[');
        if (bracket != std::string_view::npos) {
            seg.name = text.substr(0, bracket);
            std::string_view rest = text.substr(bracket);
            // Each pass consumes one [N] from the front of rest, so several indices may follow
            // each other directly.
            while (!rest.empty()) {
                const std::size_t close = rest.find(']');
                // The three tests catch stray text after an index, as in a[1]b, a bracket that is
                // not closed, as in a[1, and an empty pair, as in a[].
                if (rest.front() != '[' || close == std::string_view::npos || close == 1) {
                    error = "segment '" + std::string(text) + "': expected [N]";
                    return false;
                }
                // strtol needs a terminated string, which a view into the path does not give,
                // hence the copy.
                const std::string digits(rest.substr(1, close - 1));
                char* end = nullptr;
                const long n = std::strtol(digits.c_str(), &end, 10);
                // strtol stops at the first character it cannot use, so 1x leaves end at the x and
                // is refused. A minus sign passes here; for arrays, Indices turns negative numbers
                // down later.
                if (*end != '\0') {
                    error = "segment '" + std::string(text) + "': index '" + digits + "' is not a number";
                    return false;
                }
                seg.indices.push_back(n);
                rest.remove_prefix(close + 1);
            }
        }
        // An empty name is allowed when indices are present, so a segment may be just [2]. Two
        // dots in a row end up here.
        if (seg.name.empty() && seg.indices.empty()) {
            error = "empty segment in '" + std::string(path) + "'";
            return false;
        }
        out.push_back(seg);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return true;
}

// Both int and float become the one Number type, a double. A float such as 0.1f widens to about
// 0.1000000015, so comparing it with 0.1 needs a tolerance. An Arg holding none of the four tested
// types reads as Null.
PathValue FromArg(const Arg& a) {
    if (const bool* b = std::get_if<bool>(&a)) return PathValue::Bool(*b);
    if (const int* i = std::get_if<int>(&a)) return PathValue::Number(*i);
    if (const float* f = std::get_if<float>(&a)) return PathValue::Number(*f);
    if (const std::string* s = std::get_if<std::string>(&a)) return PathValue::String(*s);
    return PathValue::Null();
}

// The reverse of FromArg. Null, vectors, references and arrays have no conversion here and return
// false, which DynamicValue reports as a value that cannot be set.
bool ToArg(const PathValue& v, Arg& out) {
    switch (v.type) {
        case PathValue::Type::Bool: out = v.boolean; return true;
        case PathValue::Type::Number:
            // Number does not remember whether it came from an int or a float, so the value
            // decides: 3.0 goes out as int 3, 2.5 as float 2.5. The 2e9 limit lies below the
            // largest 32-bit int, 2147483647, so the cast fits; 3e9 goes out as a float. The
            // receiving component thus sees an int whenever the number is whole, even for a value
            // it treats as a float.
            if (std::floor(v.number) == v.number && std::fabs(v.number) < 2e9) out = static_cast<int>(v.number);
            else out = static_cast<float>(v.number);
            return true;
        case PathValue::Type::String: out = v.text; return true;
        default: return false;
    }
}

std::string ExpectedGot(const char* expected, const PathValue& got) {
    return std::string("expected ") + expected + ", got " + got.Describe();
}

// The type description must match what lies at addr, because each case casts the untyped address
// on the strength of t.kind alone. Arrays recurse with their element type.
bool ReadStorage(const TypeDesc& t, void* addr, PathValue& out, std::string& error) {
    switch (t.kind) {
        case FieldKind::Bool: out = PathValue::Bool(*static_cast<bool*>(addr)); return true;
        case FieldKind::Int: out = PathValue::Number(*static_cast<int*>(addr)); return true;
        case FieldKind::Float: out = PathValue::Number(*static_cast<float*>(addr)); return true;
        case FieldKind::String: out = PathValue::String(*static_cast<std::string*>(addr)); return true;
        case FieldKind::Vector: out = PathValue::Vector(*static_cast<Vec3*>(addr)); return true;
        // PathValue has no colour type, so a colour reads as an array of four numbers in the order
        // r, g, b, a. WriteStorage accepts the same shape, so a value read here can be written
        // back.
        case FieldKind::Color: {
            const Color& c = *static_cast<Color*>(addr);
            out = PathValue{};
            out.type = PathValue::Type::Array;
            for (float x : {c.r, c.g, c.b, c.a}) out.items.push_back(PathValue::Number(x));
            return true;
        }
        case FieldKind::Object:
        case FieldKind::Component: out = PathValue::Reference(static_cast<RefBase*>(addr)->GetObject()); return true;
        case FieldKind::Template: {
            // Templates and assets read as their names, not as references, matching WriteStorage,
            // which looks them up by name. An empty field reads as Null.
            const auto* go = static_cast<const GameObject*>(static_cast<RefBase*>(addr)->GetObject());
            out = go ? PathValue::String(go->name()) : PathValue::Null();
            return true;
        }
        case FieldKind::Asset: {
            const Asset* a = t.getAsset(addr);
            out = a ? PathValue::String(a->Name()) : PathValue::Null();
            return true;
        }
        case FieldKind::Array: {
            out = PathValue{};
            out.type = PathValue::Type::Array;
            const std::size_t n = t.size(addr);
            for (std::size_t i = 0; i < n; ++i) {
                PathValue item;
                // One unreadable element fails the whole read. An array of records therefore
                // cannot be read as a unit, while a path that goes on to a field, such as
                // list[0].x, can.
                if (!ReadStorage(*t.element, t.at(addr, i), item, error)) return false;
                out.items.push_back(std::move(item));
            }
            return true;
        }
        case FieldKind::Record:
            error = "a record (" + t.record->name + ") has no single value: name one of its fields";
            return false;
        case FieldKind::Operation: {
            const AsyncOperation* op = t.getOperation(addr);
            out = op ? PathValue::String(op->isDone() ? "done" : "running") : PathValue::Null();
            return true;
        }
    }
    return false;
}

// Checks the value's type before storing and converts nothing between types: the number 1 is not
// accepted for a bool, nor a number for a string. The form "return error = ..., false" stores the
// message and then returns false through the comma operator.
bool WriteStorage(const TypeDesc& t, void* addr, const PathValue& v, std::string& error) {
    using T = PathValue::Type;
    switch (t.kind) {
        case FieldKind::Bool:
            if (v.type != T::Bool) return error = ExpectedGot("bool", v), false;
            *static_cast<bool*>(addr) = v.boolean;
            return true;
        case FieldKind::Int:
            // Whole numbers only: 3.0 is stored as 3, 2.5 is refused. NaN fails the floor
            // comparison because it never equals itself, and infinities fail the range test, so
            // the cast below sees only values an int can hold.
            if (v.type != T::Number || std::floor(v.number) != v.number || v.number < INT_MIN || v.number > INT_MAX) {
                return error = ExpectedGot("a whole number", v), false;
            }
            *static_cast<int*>(addr) = static_cast<int>(v.number);
            return true;
        case FieldKind::Float:
            // NaN and infinity are refused here, so they do not reach a float field by this route.
            if (v.type != T::Number || !std::isfinite(v.number)) return error = ExpectedGot("a number", v), false;
            *static_cast<float*>(addr) = static_cast<float>(v.number);
            return true;
        case FieldKind::String:
            if (v.type != T::String) return error = ExpectedGot("a string", v), false;
            *static_cast<std::string*>(addr) = v.text;
            return true;
        case FieldKind::Vector:
            if (v.type != T::Vector) return error = ExpectedGot("a vector [x, y, z]", v), false;
            *static_cast<Vec3*>(addr) = v.vector;
            return true;
        case FieldKind::Color: {
            Color c;
            // Three numbers may arrive as a Vector or as an Array; both give alpha 1, so [1, 0, 0]
            // is stored as 1, 0, 0, 1 either way.
            if (v.type == T::Vector) {
                c = {v.vector.x, v.vector.y, v.vector.z, 1};
            } else if (v.type == T::Array && (v.items.size() == 3 || v.items.size() == 4)) {
                // The parts are collected here first, so an item that is not a number leaves the
                // stored colour untouched. The preset 1 in the last place is the alpha used when
                // only three items are given.
                float parts[4] = {1, 1, 1, 1};
                for (std::size_t i = 0; i < v.items.size(); ++i) {
                    if (v.items[i].type != T::Number) return error = ExpectedGot("a colour [r, g, b, a]", v), false;
                    parts[i] = static_cast<float>(v.items[i].number);
                }
                c = {parts[0], parts[1], parts[2], parts[3]};
            } else {
                return error = ExpectedGot("a colour [r, g, b, a]", v), false;
            }
            *static_cast<Color*>(addr) = c;
            return true;
        }
        case FieldKind::Object: {
            auto* ref = static_cast<RefBase*>(addr);
            // Null clears the reference. Anything else has to be a Ref whose id still finds an
            // object, so a reference to something since removed is refused rather than stored.
            if (v.IsNull()) { ref->SetId({}); return true; }
            Object* o = v.type == T::Ref ? Object::Find(v.ref) : nullptr;
            // A Ref may name a component as well as an object; the cast turns components down,
            // since this field holds scene objects.
            if (!o || !dynamic_cast<GameObject*>(o)) return error = ExpectedGot("a scene object", v), false;
            ref->SetId(o->Id());
            return true;
        }
        case FieldKind::Component: {
            auto* ref = static_cast<RefBase*>(addr);
            if (v.IsNull()) { ref->SetId({}); return true; }
            Object* o = v.type == T::Ref ? Object::Find(v.ref) : nullptr;
            Component* c = dynamic_cast<Component*>(o);
            // Giving a scene object where a component is wanted picks that object's component of
            // the field's type. If it has none, c becomes null and the check below refuses the
            // value.
            if (auto* go = dynamic_cast<GameObject*>(o)) c = go->GetComponent(*t.componentType);
            // Derived types pass because IsA is asked, not equality. This check keeps the field's
            // declared type true, since only an id is stored.
            if (!c || !c->Type().IsA(*t.componentType)) {
                return error = ExpectedGot(("a " + t.componentType->Name()).c_str(), v), false;
            }
            ref->SetId(c->Id());
            return true;
        }
        case FieldKind::Template: {
            auto* ref = static_cast<RefBase*>(addr);
            if (v.IsNull()) { ref->SetId({}); return true; }
            Template* tpl = v.type == T::String ? Templates::Find(v.text) : nullptr;
            if (!tpl) return error = ExpectedGot("the name of a template", v), false;
            // What is stored is the id of the template's root object, which is why ReadStorage can
            // treat the target as a GameObject and return its name.
            ref->SetId(tpl->root().Id());
            return true;
        }
        case FieldKind::Asset: {
            if (v.IsNull()) { t.setAsset(addr, nullptr); return true; }
            const Asset* a = v.type == T::String ? Assets::Find(t.assetKind, v.text) : nullptr;
            if (!a) return error = ExpectedGot((std::string("the name of a ") + AssetKindName(t.assetKind)).c_str(), v), false;
            t.setAsset(addr, a);
            return true;
        }
        case FieldKind::Array: {
            if (v.type != T::Array) return error = ExpectedGot("an array", v), false;
            // Resizing comes first so that at() has an element to address for each item; an empty
            // array just empties the field. Items are then written in place one by one, and a
            // refused item ends the loop with the new size and the earlier items already stored.
            t.resize(addr, v.items.size());
            for (std::size_t i = 0; i < v.items.size(); ++i) {
                if (!WriteStorage(*t.element, t.at(addr, i), v.items[i], error)) return false;
            }
            return true;
        }
        case FieldKind::Record:
            error = "a record (" + t.record->name + ") cannot be set whole: set one of its fields";
            return false;
        case FieldKind::Operation:
            error = "a background operation is started by the code and cannot be set";
            return false;
    }
    return false;
}

// Wraps a getter and setter pair as a vector value. The type check runs before set is called, so
// the setter receives real vectors only. Single parts such as position.x are added on top of this
// by Walker::Next.
Cursor VectorValue(std::function<Vec3()> get, std::function<void(const Vec3&)> set) {
    return Cursor::Value(
        [get](PathValue& out, std::string&) { out = PathValue::Vector(get()); return true; },
        [set](const PathValue& v, std::string& e) {
            if (v.type != PathValue::Type::Vector) return e = ExpectedGot("a vector [x, y, z]", v), false;
            set(v.vector);
            return true;
        });
}

template <class T, class G, class S>
Cursor Simple(G get, S set) {
    return Cursor::Value([get](PathValue& out, std::string&) { out = get(); return true; }, set);
}

// Segments that scene objects (and transforms) answer.
bool ObjectSegment(GameObject* o, std::string_view name, Cursor& next) {
    // The functions below keep the object and transform themselves, so they read the state at the
    // time of the call and need both to be still alive then. Name and tag differ: roText copies
    // the text while the path is being resolved.
    Transform& t = o->transform();
    auto roText = [](std::string s) { return Cursor::Value([s](PathValue& out, std::string&) { out = PathValue::String(s); return true; }); };
    if (name == "active") {
        next = Cursor::Value([o](PathValue& out, std::string&) { out = PathValue::Bool(o->activeSelf()); return true; },
                             [o](const PathValue& v, std::string& e) {
                                 if (v.type != PathValue::Type::Bool) return e = ExpectedGot("bool", v), false;
                                 o->SetActive(v.boolean);
                                 return true;
                             });
    } else if (name == "activeInHierarchy") {
        next = Cursor::Value([o](PathValue& out, std::string&) { out = PathValue::Bool(o->activeInHierarchy()); return true; });
    } else if (name == "name") {
        next = roText(o->name());
    } else if (name == "tag") {
        next = roText(o->tag());
    } else if (name == "layer") {
        next = Cursor::Value([o](PathValue& out, std::string&) { out = PathValue::Number(o->layer()); return true; });
    } else if (name == "childCount") {
        next = Cursor::Value([&t](PathValue& out, std::string&) { out = PathValue::Number(t.childCount()); return true; });
    } else if (name == "parent") {
        // A root object's parent is a readable Null and not a broken path, so a check can compare
        // it with null. Going further, as in parent.name, does break, because Null has no parts.
        if (!t.parent()) {
            next = Cursor::Value([](PathValue& out, std::string&) { out = PathValue::Null(); return true; });
        } else {
            next = Cursor::Of(&t.parent()->gameObject());
        }
    } else if (name == "gameObject") {
        next = Cursor::Of(o);
    } else if (name == "transform") {
        next = Cursor::Of(static_cast<Component*>(&t));
    } else if (name == "position") {
        next = VectorValue([&t] { return t.position(); }, [&t](const Vec3& v) { t.SetPosition(v); });
    } else if (name == "localPosition") {
        next = VectorValue([&t] { return t.localPosition(); }, [&t](const Vec3& v) { t.SetLocalPosition(v); });
    } else if (name == "eulerAngles") {
        next = VectorValue([&t] { return t.eulerAngles(); }, [&t](const Vec3& v) { t.SetEulerAngles(v); });
    } else if (name == "localEulerAngles") {
        next = VectorValue([&t] { return t.localEulerAngles(); }, [&t](const Vec3& v) { t.SetLocalEulerAngles(v); });
    } else if (name == "localScale") {
        next = VectorValue([&t] { return t.localScale(); }, [&t](const Vec3& v) { t.SetLocalScale(v); });
    } else {
        return false;
    }
    return true;
}

// Follows one path once: segments_, i_ and the two flags are working state that is not reset, and
// a second Resolve would append the segments again. The path text and the scene are only referred
// to, so both must outlive the Walker.
class Walker {
public:
    Walker(const Scene& scene, std::string_view path) : scene_(scene), path_(path) {}

    // First takes segment 0 and Next moves the same cursor along for each later one. The result is
    // handed over only when the whole path holds, so out is unchanged on failure.
    bool Resolve(Cursor& out, std::string& error) {
        if (!ParseSegments(path_, segments_, error)) return false;
        Cursor c;
        if (!First(segments_[0], c, error)) return false;
        // The counter is a member because Next reads it, and may push it to the end when a
        // component answers for all remaining segments at once.
        for (i_ = 1; i_ < segments_.size(); ++i_) {
            if (!Next(c, segments_[i_], error)) return false;
        }
        out = std::move(c);
        return true;
    }

private:
    // Returns false in every case, so callers can report and leave in one statement. It quotes the
    // segment as written, with its indices, to show where in a long path the walk stopped.
    bool Broken(const Segment& seg, const std::string& why, std::string& error) {
        error = "path '" + std::string(path_) + "' breaks at segment '" + std::string(seg.text) + "': " + why;
        return false;
    }

    // Picks the starting point: a leading slash means an object path, Time and Scene are fixed
    // words, and any other name must be a component type. The fixed words are tested before types,
    // so a component type called Time or Scene could not start a path.
    bool First(const Segment& seg, Cursor& c, std::string& error) {
        const std::string_view name = seg.name;
        if (name.front() == '/') {
            GameObject* o = scene_.FindByPath(name);
            if (!o) return Broken(seg, "no such object in scene '" + scene_.name() + "'", error);
            c = Cursor::Of(o);
        } else if (name == "Time") {
            c = Cursor{};
            c.kind = Cursor::Kind::Value;
            // Reached only if the path is just "Time". With a further segment, the flag set below
            // makes Next go to Engine, which replaces this cursor.
            c.get = [](PathValue&, std::string& e) { e = "Time has no value of its own"; return false; };
            isTime_ = true;
        } else if (name == "Scene") {
            c = Cursor::Value([](PathValue&, std::string& e) { e = "Scene has no value of its own"; return false; });
            isScene_ = true;
        } else {
            const TypeInfo* type = TypeInfo::Find(name);
            if (!type) return Broken(seg, "no component type, engine value or object path of that name", error);
            // A bare type name stands for one component, whichever the scene finds first. To
            // address a particular one of several, the path has to start from its object.
            Component* comp = scene_.FindFirstOfType(*type, true);
            if (!comp) return Broken(seg, "no " + type->Name() + " in scene '" + scene_.name() + "'", error);
            c = Cursor::Of(comp);
        }
        // No starting point is an array, so an index on the first segment, as in /A[0], is refused
        // here.
        return Indices(c, seg, error);
    }

    bool Next(Cursor& c, const Segment& seg, std::string& error) {
        const std::string_view name = seg.name;
        // Has to come before the switch: the placeholder for Time or Scene is a Value whose getter
        // fails, and the Value case would report that it has no parts.
        if (isTime_ || isScene_) return Engine(c, seg, error);
        if (name.empty()) return Indices(c, seg, error);  // "[2]" after an array path
        // Following a reference first.
        if (c.kind == Cursor::Kind::Field && (c.type->kind == FieldKind::Object || c.type->kind == FieldKind::Component)) {
            Object* target = static_cast<RefBase*>(c.addr)->GetObject();
            if (!target) return Broken(seg, "the reference before it is empty or its object was removed", error);
            if (auto* go = dynamic_cast<GameObject*>(target)) c = Cursor::Of(go);
            else c = Cursor::Of(static_cast<Component*>(target));
        }
        switch (c.kind) {
            case Cursor::Kind::Object: {
                GameObject* o = c.object;
                Cursor n;
                // The first index chooses the child and is then removed, so that Indices does not
                // apply it a second time. Any index left over, as in child[0][1], fails there,
                // because an object is not an array.
                if (name == "child") {
                    if (seg.indices.empty()) return Broken(seg, "expected child[N]", error);
                    Transform* t = o->transform().GetChild(static_cast<int>(seg.indices[0]));
                    if (!t) return Broken(seg, "'" + o->name() + "' has " + std::to_string(o->transform().childCount()) + " children", error);
                    c = Cursor::Of(&t->gameObject());
                    Segment rest = seg;
                    rest.indices.erase(rest.indices.begin());
                    return Indices(c, rest, error);
                }
                // Built-in names win over component types of the same name.
                if (ObjectSegment(o, name, n)) {
                    c = std::move(n);
                    return Indices(c, seg, error);
                }
                const TypeInfo* type = TypeInfo::Find(name);
                if (!type) return Broken(seg, "'" + o->name() + "' has no value or component of that name", error);
                Component* comp = o->GetComponent(*type);
                if (!comp) return Broken(seg, "'" + o->name() + "' has no " + type->Name(), error);
                c = Cursor::Of(comp);
                return Indices(c, seg, error);
            }
            case Cursor::Kind::Component: {
                Component* comp = c.component;
                // This and gameObject are looked at before the component's own fields, so a field
                // with either name is not reached by this route.
                if (name == "enabled") {
                    c = Cursor::Value(
                        [comp](PathValue& out, std::string&) { out = PathValue::Bool(comp->IsEnabled()); return true; },
                        [comp](const PathValue& v, std::string& e) {
                            if (v.type != PathValue::Type::Bool) return e = ExpectedGot("bool", v), false;
                            comp->SetEnabled(v.boolean);
                            return true;
                        });
                    return Indices(c, seg, error);
                }
                if (name == "gameObject") {
                    c = Cursor::Of(&comp->gameObject());
                    return Indices(c, seg, error);
                }
                if (const FieldInfo* f = comp->Type().FindField(name)) {
                    c = Cursor::Field(f->type, f->In(comp));
                    return Indices(c, seg, error);
                }
                // Named values of engine components: the rest of the path, or this segment alone.
                Arg value;
                std::string rest;
                // Component values may have dots in their own names, so the longest form is tried
                // first. With X.a.b and i_ at 1, the component is asked for a.b, and only if it
                // does not know that, for a alone. The written text is used, so any brackets are
                // part of the name that is asked for.
                for (std::size_t k = i_; k < segments_.size(); ++k) rest += (k > i_ ? "." : "") + std::string(segments_[k].text);
                if (comp->GetDynamic(rest, value)) {
                    c = DynamicValue(comp, rest);
                    // Marks the remaining segments as used. The loop in Resolve increments once
                    // more and then stops, since its test is a less-than.
                    i_ = segments_.size();
                    return true;
                }
                // Only this segment is used here, so the following ones still go through Next with
                // the value just found.
                if (comp->GetDynamic(seg.text, value)) {
                    c = DynamicValue(comp, std::string(seg.text));
                    return true;
                }
                if (comp->Type().IsA(Transform::StaticType())) {
                    // A transform stands for its object: its values and its other components.
                    GameObject* o = &comp->gameObject();
                    Cursor n;
                    // Tried only after the transform's own fields and dynamic values have failed
                    // to match. With it, transform.localScale on an object and localScale on the
                    // object itself go through the same getter and setter.
                    if (ObjectSegment(o, name, n)) {
                        c = std::move(n);
                        return Indices(c, seg, error);
                    }
                    if (const TypeInfo* type = TypeInfo::Find(name)) {
                        Component* other = o->GetComponent(*type);
                        if (!other) return Broken(seg, "'" + o->name() + "' has no " + type->Name(), error);
                        c = Cursor::Of(other);
                        return Indices(c, seg, error);
                    }
                }
                return Broken(seg, comp->Type().Name() + " has no field or value of that name", error);
            }
            case Cursor::Kind::Field: {
                const TypeDesc& t = *c.type;
                void* addr = c.addr;
                if (t.kind == FieldKind::Vector) {
                    // The cursor moves on to the address of the single float, so reading and
                    // writing a part use the ordinary Float case, with its checks, and leave the
                    // other two parts alone.
                    float* part = name == "x" ? &static_cast<Vec3*>(addr)->x
                                : name == "y" ? &static_cast<Vec3*>(addr)->y
                                : name == "z" ? &static_cast<Vec3*>(addr)->z : nullptr;
                    if (!part) return Broken(seg, "a vector has x, y and z", error);
                    c = Cursor::Field(&TypeDescOf<float>(), part);
                    return Indices(c, seg, error);
                }
                if (t.kind == FieldKind::Color) {
                    auto* col = static_cast<Color*>(addr);
                    float* part = name == "r" ? &col->r : name == "g" ? &col->g : name == "b" ? &col->b : name == "a" ? &col->a : nullptr;
                    if (!part) return Broken(seg, "a colour has r, g, b and a", error);
                    c = Cursor::Field(&TypeDescOf<float>(), part);
                    return Indices(c, seg, error);
                }
                if (t.kind == FieldKind::Array && name == "length") {
                    // The count is taken while the path is being resolved and has no setter, so
                    // writing to length reports a read-only value and does not resize the array.
                    const std::size_t n = t.size(addr);
                    c = Cursor::Value([n](PathValue& out, std::string&) { out = PathValue::Number(static_cast<double>(n)); return true; });
                    return true;
                }
                if (t.kind == FieldKind::Operation) {
                    const AsyncOperation* op = t.getOperation(addr);
                    if (!op) return Broken(seg, "no operation is running (the field is empty)", error);
                    if (name != "progress" && name != "isDone") return Broken(seg, "an operation has progress and isDone", error);
                    // Read through the field each time: the code may replace or drop the operation.
                    const TypeDesc* type = &t;
                    const bool progress = name == "progress";
                    c = Cursor::Value([type, addr, progress](PathValue& out, std::string& e) {
                        const AsyncOperation* now = type->getOperation(addr);
                        if (!now) return e = "the operation is gone (the field is empty)", false;
                        out = progress ? PathValue::Number(now->progress()) : PathValue::Bool(now->isDone());
                        return true;
                    });
                    return Indices(c, seg, error);
                }
                if (t.kind == FieldKind::Record) {
                    const FieldInfo* f = t.record->FindField(name);
                    if (!f) return Broken(seg, "record " + t.record->name + " has no field of that name", error);
                    c = Cursor::Field(f->type, f->In(addr));
                    return Indices(c, seg, error);
                }
                return Broken(seg, "a " + t.Describe() + " has no parts", error);
            }
            case Cursor::Kind::Value: {
                // A computed vector (position ...): its parts read and write through it.
                PathValue whole;
                std::string e;
                // The getter is called here only to learn the type; the value is dropped. The
                // functions built below call it again each time, so a part reflects the state when
                // it is read.
                if (!c.get(whole, e) || whole.type != PathValue::Type::Vector) {
                    if (whole.type == PathValue::Type::Ref) {
                        Object* o = Object::Find(whole.ref);
                        if (auto* go = dynamic_cast<GameObject*>(o)) { c = Cursor::Of(go); return Next(c, seg, error); }
                    }
                    return Broken(seg, "the value before it has no parts", error);
                }
                const int axis = name == "x" ? 0 : name == "y" ? 1 : name == "z" ? 2 : -1;
                if (axis < 0) return Broken(seg, "a vector has x, y and z", error);
                Getter get = c.get;
                Setter set = c.set;
                c = Cursor::Value(
                    [get, axis](PathValue& out, std::string& err) {
                        PathValue v;
                        if (!get(v, err)) return false;
                        out = PathValue::Number(axis == 0 ? v.vector.x : axis == 1 ? v.vector.y : v.vector.z);
                        return true;
                    },
                    set ? Setter([get, set, axis](const PathValue& v, std::string& err) {
                        if (v.type != PathValue::Type::Number) return err = ExpectedGot("a number", v), false;
                        PathValue whole2;
                        if (!get(whole2, err)) return false;
                        float& part = axis == 0 ? whole2.vector.x : axis == 1 ? whole2.vector.y : whole2.vector.z;
                        part = static_cast<float>(v.number);
                        return set(whole2, err);
                    })
                        : Setter{});
                return Indices(c, seg, error);
            }
        }
        return Broken(seg, "cannot be followed", error);
    }

    // The functions own a copy of the name and do not capture the Walker, because the cursor is
    // used after the Walker is gone. The component pointer is not owned, so the component must
    // still exist when they are called.
    Cursor DynamicValue(Component* comp, std::string name) {
        return Cursor::Value(
            [comp, name](PathValue& out, std::string& e) {
                Arg a;
                // Asked again at each read, so a value the component has stopped offering gives an
                // error instead of an old result.
                if (!comp->GetDynamic(name, a)) return e = comp->Type().Name() + " has no value '" + name + "'", false;
                out = FromArg(a);
                return true;
            },
            [comp, name](const PathValue& v, std::string& e) {
                Arg a;
                // A value with no Arg form and a component that refuses the name or value end in
                // the same message.
                if (!ToArg(v, a) || !comp->SetDynamic(name, a)) {
                    return e = comp->Type().Name() + " value '" + name + "' cannot be set to " + v.Describe(), false;
                }
                return true;
            });
    }

    // Handles the one segment after Time or Scene. The flag is cleared first so that any later
    // segment is treated as part of an ordinary value; Time.time.x then breaks because a number
    // has no parts.
    bool Engine(Cursor& c, const Segment& seg, std::string& error) {
        const std::string_view name = seg.name;
        if (isScene_) {
            isScene_ = false;
            if (name == "name") {
                const std::string n = scene_.name();
                c = Cursor::Value([n](PathValue& out, std::string&) { out = PathValue::String(n); return true; });
                return true;
            }
            if (name == "buildIndex") {
                const int b = scene_.buildIndex();
                c = Cursor::Value([b](PathValue& out, std::string&) { out = PathValue::Number(b); return true; });
                return true;
            }
            return Broken(seg, "Scene has name and buildIndex", error);
        }
        isTime_ = false;
        GameClock& clock = ms::Engine::Current().Clock();
        // Wraps a clock function so that it runs on each read, not while the path is resolved. The
        // result has no setter, which leaves these values read-only unless one is added, as for
        // timeScale.
        auto number = [](std::function<double()> f) {
            return Cursor::Value([f](PathValue& out, std::string&) { out = PathValue::Number(f()); return true; });
        };
        if (name == "time") c = number([&clock] { return clock.time(); });
        else if (name == "deltaTime") c = number([&clock] { return clock.deltaTime(); });
        else if (name == "unscaledDeltaTime") c = number([&clock] { return clock.unscaledDeltaTime(); });
        else if (name == "unscaledTime") c = number([&clock] { return clock.unscaledTime(); });
        else if (name == "fixedDeltaTime") c = number([] { return GameClock::kFixedStep; });
        else if (name == "frameCount") c = number([&clock] { return static_cast<double>(clock.frameCount()); });
        else if (name == "timeScale") {
            c = number([&clock] { return clock.timeScale(); });
            c.set = [&clock](const PathValue& v, std::string& e) {
                // Zero is accepted; a negative scale or a value that is not a number is refused
                // before the clock is touched.
                if (v.type != PathValue::Type::Number || v.number < 0) return e = ExpectedGot("a time scale of 0 or more", v), false;
                clock.SetTimeScale(static_cast<float>(v.number));
                return true;
            };
        } else {
            return Broken(seg, "Time has time, deltaTime, timeScale, frameCount, unscaledTime and fixedDeltaTime", error);
        }
        return true;
    }

    // Applies the indices from left to right, each on the element reached by the one before. For
    // grid[2][0], the elements of grid must themselves be arrays. With no indices the cursor is
    // left as it is and the call succeeds.
    bool Indices(Cursor& c, const Segment& seg, std::string& error) {
        for (long index : seg.indices) {
            if (c.kind != Cursor::Kind::Field || c.type->kind != FieldKind::Array) {
                return Broken(seg, "not an array", error);
            }
            const std::size_t n = c.type->size(c.addr);
            // For an array of 3, indices 0 to 2 pass and 3 is refused; an empty array refuses them
            // all. This keeps at() from being called outside the array.
            if (index < 0 || static_cast<std::size_t>(index) >= n) {
                return Broken(seg, "index " + std::to_string(index) + " is outside the array's " + std::to_string(n) + " elements", error);
            }
            c = Cursor::Field(c.type->element, c.type->at(c.addr, static_cast<std::size_t>(index)));
        }
        return true;
    }

    const Scene& scene_;
    std::string_view path_;
    std::vector<Segment> segments_;
    std::size_t i_ = 0;
    bool isTime_ = false;
    bool isScene_ = false;
};

}  // namespace

// A path ending on an object or component reads as a reference to it. Fields are read from storage
// and computed values through their getter, which can still fail after the path has resolved.
bool ValuePath::Read(const Scene& scene, std::string_view path, PathValue& out, std::string& error) {
    Cursor c;
    if (!Walker(scene, path).Resolve(c, error)) return false;
    switch (c.kind) {
        case Cursor::Kind::Object: out = PathValue::Reference(c.object); return true;
        case Cursor::Kind::Component: out = PathValue::Reference(c.component); return true;
        case Cursor::Kind::Field: return ReadStorage(*c.type, c.addr, out, error);
        case Cursor::Kind::Value: return c.get(out, error);
    }
    return false;
}

// The scene is const here, yet its objects do change: the cursor holds pointers that can be
// written through. A path that fails to resolve keeps Walker's message, while a refused value gets
// the prefix added at the end.
bool ValuePath::Write(const Scene& scene, std::string_view path, const PathValue& value, std::string& error) {
    Cursor c;
    if (!Walker(scene, path).Resolve(c, error)) return false;
    std::string why;
    bool ok = false;
    switch (c.kind) {
        case Cursor::Kind::Object:
        // This applies to a path that ends on the object itself. A reference field that points to
        // an object is a Field cursor and can be set.
        case Cursor::Kind::Component: why = "an object or component cannot be set; set one of its values"; break;
        case Cursor::Kind::Field: ok = WriteStorage(*c.type, c.addr, value, why); break;
        case Cursor::Kind::Value:
            // Calling an empty std::function throws, so the missing setter has to be detected
            // before the call.
            if (!c.set) why = "this value is read-only";
            else ok = c.set(value, why);
            break;
    }
    if (!ok) error = "cannot set '" + std::string(path) + "': " + why;
    return ok;
}

}  // namespace ms
