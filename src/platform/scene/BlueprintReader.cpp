/*
 * Walks a parsed JSON document depth first and fills ObjectBlueprint trees, stopping with an
 * exception at the first thing that does not fit. ReadScene and ReadTemplate both go through
 * ReadObject, which reads an object's own keys and then either hands an instance to ReadInstance
 * and ReadOverrides, or goes on to ReadComponent and ReadChildren. Field values from components
 * and overrides meet in ReadField, which calls the recursive ReadValue. The methods share
 * context_: they set the object, part or field before reading below it and clear or restore it
 * afterwards, so that a later message does not name an old place.
 */
#include "platform/scene/BlueprintReader.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <sstream>
#include <unordered_set>

#include "platform/core/Asset.h"
#include "platform/core/Transform.h"

namespace ms {
namespace {

using json = nlohmann::json;

// Keys starting with "//" are comments for whoever edits the file.
bool IsComment(const std::string& key) { return key.size() >= 2 && key[0] == '/' && key[1] == '/'; }

bool IsOneOf(const std::string& key, std::initializer_list<const char*> keys) {
    for (const char* k : keys) {
        if (key == k) return true;
    }
    return false;
}

std::string JoinNames(std::initializer_list<const char*> keys) {
    std::string s;
    for (const char* k : keys) s += (s.empty() ? "" : ", ") + std::string(k);
    return s;
}

// Lists the fields a data file may set, for "it has: ..." messages. Run state fields are left out
// because ReadField refuses them; a type with nothing else gives "none".
std::string DesignerFieldNames(const TypeInfo& type) {
    std::string s;
    for (const FieldInfo* f : type.AllFields()) {
        if (!f->runState) s += (s.empty() ? "" : ", ") + f->name;
    }
    return s.empty() ? "none" : s;
}

// Returns 0..15 for a digit in either case, or -1 for any other character, which ParseHexColor
// tests before it uses the value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads "#rrggbb" or "#rrggbbaa" into channels from 0 to 1. "#ff8000" gives 1, 128/255 (about
// 0.502), 0 and alpha 1. On failure `out` keeps its old value, since it is written only after
// every digit has been checked.
bool ParseHexColor(const std::string& s, Color& out) {
    // The two allowed lengths leave an even number of digits after '#', so s[i + 1] below stays
    // inside the string and k stays within 0..3.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Starting at 1 makes a colour without alpha digits opaque.
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// The keys ReadObject accepts, also printed in its "unknown key" message. A key added here needs
// code that reads it as well, or it would be accepted and silently ignored.
constexpr std::initializer_list<const char*> kObjectKeys = {"name", "tag", "layer", "active", "position",
                                                            "rotation", "scale", "components", "children"};
// An instance takes "set" in place of "components" and "children": its content comes from the
// template and can only be adjusted field by field.
constexpr std::initializer_list<const char*> kInstanceKeys = {"template", "name", "tag", "layer", "active",
                                                              "position", "rotation", "scale", "set"};

}  // namespace

// `templates` is kept by reference, so the lookup must outlive the reader.
BlueprintReader::BlueprintReader(std::string file, bool inTemplate, const TemplateLookup& templates)
    : context_(std::move(file)), inTemplate_(inTemplate), templates_(templates) {}

std::vector<ObjectBlueprint> BlueprintReader::ReadScene(const json& doc, std::atomic<float>* progress, float from,
                                                        float to) {
    // Fail throws and does not return, here and in the checks below, so the code after a check can
    // rely on what it tested.
    if (!doc.is_object()) context_.Fail("expected a scene object {\"objects\": [...]}, got " + DataContext::Describe(doc));
    std::vector<ObjectBlueprint> roots;
    for (const auto& [key, value] : doc.items()) {
        if (IsComment(key)) continue;
        if (key != "objects") context_.Fail("unknown key \"" + key + "\" (a scene has: objects)");
        if (!value.is_array()) context_.Fail("\"objects\": expected an array, got " + DataContext::Describe(value));
        // Sized up front so that ReadObject fills each element in place. An empty array gives no
        // roots and skips the loop, so the division by value.size() is not reached with zero.
        roots.resize(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            ReadObject(value[i], "", 1, roots[i]);
            if (progress) {
                // Advances by finished root objects, however large each one is. With from 0.5, to
                // 1 and four roots, the second one stores 0.5 + 0.5 * 2 / 4 = 0.75. Relaxed order
                // is enough for a bare number that publishes no other data.
                progress->store(from + (to - from) * static_cast<float>(i + 1) / static_cast<float>(value.size()),
                                std::memory_order_relaxed);
            }
        }
    }
    // Reading the last root left its path in the context. A document without "objects" also
    // arrives here and returns an empty scene.
    context_.SetObject("");
    CheckUniqueNames(roots, "");
    return roots;
}

// Passes `name` on as the fixed name, so the root gets it whether or not the document has a "name"
// key.
ObjectBlueprint BlueprintReader::ReadTemplate(const json& doc, const std::string& name) {
    ObjectBlueprint root;
    ReadObject(doc, "", 1, root, &name);
    return root;
}

// Needs the names of all siblings, so callers run it after the whole array has been read. Objects
// with different parents may share a name, as their paths still differ.
void BlueprintReader::CheckUniqueNames(const std::vector<ObjectBlueprint>& siblings, const std::string& parentPath) {
    // The views point into the names held by `siblings`, which must not change while the set is in
    // use.
    std::unordered_set<std::string_view> seen;
    seen.reserve(siblings.size());
    for (const ObjectBlueprint& o : siblings) {
        if (!seen.insert(o.name).second) {
            context_.SetObject(parentPath + "/" + o.name);
            context_.Fail("two objects have this path; objects under the same parent need different names");
        }
    }
}

// Names become steps of object paths, so characters and words with a meaning there are refused:
// '/' separates steps, ':' ends the child path in a "set" key, and "." stands for the template
// root.
std::string BlueprintReader::ReadName(const json& j) {
    if (!j.is_string()) context_.Fail("\"name\": expected a string, got " + DataContext::Describe(j));
    std::string name = j.get<std::string>();
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/:") != std::string::npos) {
        context_.Fail("\"name\": \"" + name + "\" is not a usable name (not empty, no '/' or ':')");
    }
    return name;
}

// Reads one object and everything below it. `depth` is 1 for a root and grows by one for each
// level of children; `fixedName` is given only for a template's root. The name is settled first
// because the path in later messages is built from it.
void BlueprintReader::ReadObject(const json& j, const std::string& parentPath, int depth, ObjectBlueprint& out,
                                 const std::string* fixedName) {
    // The name is not known yet, so a child of /A is reported as "/A/?" until its path can be set.
    context_.SetObject(parentPath.empty() && depth == 1 ? "" : parentPath + "/?");
    context_.SetPart("");
    context_.SetField("");
    if (!j.is_object()) context_.Fail("expected an object {\"name\": ...}, got " + DataContext::Describe(j));
    // Level 64 is still accepted and level 65 fails. This bounds the recursion between ReadObject
    // and ReadChildren. The message names the parent, since this object's name has not been read.
    if (depth > kMaxObjectDepth) {
        context_.SetObject(parentPath);
        context_.Fail("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    }
    // Counts the objects written in the document, over all calls on this reader. A template
    // instance adds one, whatever its template holds.
    ++objectCount_;
    const bool instance = j.contains("template");
    if (fixedName) {
        // A template's root carries the template's name.
        if (auto it = j.find("name"); it != j.end() && !(it->is_string() && it->get<std::string>() == *fixedName)) {
            context_.Fail("the root's name must be the template's name \"" + *fixedName + "\" (or left out), got " +
                          DataContext::Describe(*it));
        }
        out.name = *fixedName;
    } else if (auto it = j.find("name"); it != j.end()) {
        out.name = ReadName(*it);
    } else if (instance) {
        // An instance without a name takes its template's name, so two unnamed instances of one
        // template under the same parent fail in CheckUniqueNames. A "template" that is not a
        // string gives an empty name here and is reported by ReadInstance.
        const json& t = j["template"];
        out.name = t.is_string() ? t.get<std::string>() : std::string();
    } else {
        context_.Fail("an object needs a \"name\"");
    }
    // A root has an empty parent path, so its own path is "/" plus the name; a child B of /A
    // becomes "/A/B".
    const std::string path = parentPath + "/" + out.name;
    context_.SetObject(path);

    const auto& allowed = instance ? kInstanceKeys : kObjectKeys;
    // Checks every key but stores only the simple ones. "template", "set", "components" and
    // "children" pass the check and are read after the loop, once the object's own values are in
    // place. Keys left out keep the blueprint's defaults.
    for (const auto& [key, value] : j.items()) {
        if (IsComment(key)) continue;
        if (!IsOneOf(key, allowed)) {
            context_.Fail("unknown key \"" + key + "\" (" + (instance ? "a template instance" : "an object") +
                          " has: " + JoinNames(allowed) + ")");
        }
        if (key == "tag") {
            if (!value.is_string()) context_.Fail("\"tag\": expected a string, got " + DataContext::Describe(value));
            out.tag = value.get<std::string>();
        } else if (key == "layer") {
            // ReadInt takes the place for its message from the context, so the field is set around
            // the call and cleared again for the next key.
            context_.SetField("layer");
            const int layer = ReadInt(value);
            if (layer < 0 || layer > 31) context_.Fail("expected a layer 0..31, got " + std::to_string(layer));
            context_.SetField("");
            out.layer = layer;
        } else if (key == "active") {
            if (!value.is_boolean()) context_.Fail("\"active\": expected true or false, got " + DataContext::Describe(value));
            out.active = value.get<bool>();
        } else if (key == "position") {
            out.position = ReadVector(value, "position");
        } else if (key == "rotation") {
            out.rotation = ReadVector(value, "rotation");
        } else if (key == "scale") {
            out.scale = ReadVector(value, "scale");
        }
    }
    // An instance ends here: its allowed keys have already ruled out "components" and "children".
    if (instance) {
        ReadInstance(j, out);
        return;
    }
    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array()) context_.Fail("\"components\": expected an array, got " + DataContext::Describe(*it));
        out.components.resize(it->size());
        for (std::size_t i = 0; i < it->size(); ++i) ReadComponent((*it)[i], out.components[i]);
        // The last component's name would otherwise show up in messages about the children.
        context_.SetPart("");
    }
    if (auto it = j.find("children"); it != j.end()) ReadChildren(*it, path, depth, out.children);
}

void BlueprintReader::ReadChildren(const json& j, const std::string& path, int depth, std::vector<ObjectBlueprint>& out) {
    if (!j.is_array()) context_.Fail("\"children\": expected an array, got " + DataContext::Describe(j));
    out.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) ReadObject(j[i], path, depth + 1, out[i]);
    // The children moved the context to their own paths, so it goes back to the parent.
    context_.SetObject(path);
    CheckUniqueNames(out, path);
}

// Records the template's name and the overrides without copying the template's objects into the
// blueprint. Since the name is checked first, a missing template is reported before any mistake in
// "set".
void BlueprintReader::ReadInstance(const json& j, ObjectBlueprint& out) {
    const json& t = j["template"];
    if (!t.is_string() || t.get<std::string>().empty()) {
        context_.Fail("\"template\": expected a template name, got " + DataContext::Describe(t));
    }
    out.templateName = t.get<std::string>();
    if (!templates_.exists(out.templateName)) context_.Fail("missing template \"" + out.templateName + "\"");
    if (auto it = j.find("set"); it != j.end()) ReadOverrides(*it, out);
}

// Splits each key into child path, type and field. "Gun/Muzzle:Light.range" gives the child path
// "Gun/Muzzle", the type "Light" and the field "range"; "Light.range" alone leaves the child path
// empty. Whether the child exists or carries that component is not checked here.
void BlueprintReader::ReadOverrides(const json& j, ObjectBlueprint& out) {
    if (!j.is_object()) context_.Fail("\"set\": expected an object of \"[child/path:]Type.field\": value, got " +
                                      DataContext::Describe(j));
    for (const auto& [key, value] : j.items()) {
        if (IsComment(key)) continue;
        context_.SetPart("set \"" + key + "\"");
        OverrideBlueprint o;
        o.key = key;
        std::string_view rest = key;
        // The child path is cut off before the dot is looked for, so a dot in an object's name, as
        // in "Gun.v2:Light.range", is not taken for the one between type and field.
        if (const auto colon = rest.find(':'); colon != std::string_view::npos) {
            o.childPath = std::string(rest.substr(0, colon));
            rest.remove_prefix(colon + 1);
            // Refuses paths with an empty step: ":Light.range", "/Gun:Light.range",
            // "Gun/:Light.range" and "A//B:Light.range" all fail.
            if (o.childPath.empty() || o.childPath.front() == '/' || o.childPath.back() == '/' ||
                o.childPath.find("//") != std::string::npos) {
                context_.Fail("expected a child path relative to the instance, like \"Gun/Muzzle:Type.field\"");
            }
        }
        const auto dot = rest.find('.');
        // Both sides of the dot must hold text, so ".range" and "Light." fail here and not in the
        // lookups below.
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) {
            context_.Fail("expected a key \"[child/path:]Type.field\"");
        }
        const std::string typeName(rest.substr(0, dot));
        o.type = TypeInfo::Find(typeName);
        if (!o.type) context_.Fail("unknown component type \"" + typeName + "\"");
        const std::string fieldName(rest.substr(dot + 1));
        const FieldInfo* field = o.type->FindField(fieldName);
        if (!field) {
            context_.Fail("unknown field \"" + fieldName + "\" of " + typeName + " (it has: " +
                          DesignerFieldNames(*o.type) + ")");
        }
        // Overrides go through the same ReadField as component fields, so the same run state,
        // range and choice rules hold for both.
        ReadField(*field, typeName, value, o.field);
        context_.SetField("");
        out.overrides.push_back(std::move(o));
    }
    context_.SetPart("");
}

void BlueprintReader::ReadComponent(const json& j, ComponentBlueprint& out) {
    // Clears what the previous component left, because the first checks run before this one's type
    // name is known.
    context_.SetPart("");
    context_.SetField("");
    if (!j.is_object()) context_.Fail("component: expected an object {\"type\": ...}, got " + DataContext::Describe(j));
    // "type" is looked up ahead of the loop because the fields can only be checked against a known
    // type, and the loop may meet "fields" before "type".
    auto typeIt = j.find("type");
    if (typeIt == j.end() || !typeIt->is_string()) context_.Fail("a component needs a \"type\" name");
    const std::string typeName = typeIt->get<std::string>();
    context_.SetPart("component " + typeName);
    out.type = TypeInfo::Find(typeName);
    if (!out.type) context_.Fail("unknown component type \"" + typeName + "\"");
    // Compared by address: a type's TypeInfo is treated as one shared object.
    if (out.type == &Transform::StaticType()) {
        context_.Fail("every object has its Transform already; use \"position\", \"rotation\" and \"scale\"");
    }
    if (out.type->IsAbstract()) context_.Fail(typeName + " is abstract and cannot be added to an object");
    for (const auto& [key, value] : j.items()) {
        if (IsComment(key) || key == "type") continue;
        if (key == "enabled") {
            if (!value.is_boolean()) context_.Fail("\"enabled\": expected true or false, got " + DataContext::Describe(value));
            out.enabled = value.get<bool>();
        } else if (key == "fields") {
            if (!value.is_object()) context_.Fail("\"fields\": expected an object, got " + DataContext::Describe(value));
            // An upper bound, since comment keys add no entry.
            out.fields.reserve(value.size());
            for (const auto& [fieldName, fieldValue] : value.items()) {
                // Only fields present in the data get an entry; nothing is filled in for the
                // others.
                if (IsComment(fieldName)) continue;
                const FieldInfo* field = out.type->FindField(fieldName);
                if (!field) {
                    context_.Fail("unknown field \"" + fieldName + "\" (" + typeName + " has: " +
                                  DesignerFieldNames(*out.type) + ")");
                }
                out.fields.emplace_back();
                ReadField(*field, typeName, fieldValue, out.fields.back());
            }
            context_.SetField("");
        } else {
            context_.Fail("unknown key \"" + key + "\" (a component has: type, enabled, fields)");
        }
    }
}

// Reads one field and then checks the limits registered for it. `out` keeps a pointer to `field`,
// so the field's description must outlive the blueprint. The context is left on this field;
// callers clear it.
void BlueprintReader::ReadField(const FieldInfo& field, const std::string& owner, const json& j, FieldBlueprint& out) {
    context_.SetField(field.name);
    if (field.runState) context_.Fail("is run state of " + owner + ", set by the code and not from data");
    out.field = &field;
    ReadValue(j, *field.type, out.value);
    // Both ends of the range are allowed: with 0 to 1, the value 1 passes and 1.5 fails. The check
    // has to follow ReadValue, which fills out.value.
    if (field.type->kind == FieldKind::Float && (out.value.number < field.min || out.value.number > field.max)) {
        std::ostringstream m;
        m << "expected " << field.min << " to " << field.max << ", got " << j.dump();
        context_.Fail(m.str());
    }
    // An empty list of choices means any text is allowed. The comparison is exact, including upper
    // and lower case.
    if (field.type->kind == FieldKind::String && !field.choices.empty() &&
        std::find(field.choices.begin(), field.choices.end(), out.value.text) == field.choices.end()) {
        std::string list;
        for (const std::string& c : field.choices) list += (list.empty() ? "" : ", ") + c;
        context_.Fail("unknown value \"" + out.value.text + "\" (expected one of: " + list + ")");
    }
}

// Accepts any JSON number that is a whole value within int. 3.0 gives 3, while 2.5 and 3000000000
// fail.
int BlueprintReader::ReadInt(const json& j) {
    std::int64_t v = 0;
    // Has to come before is_number_integer(), which is also true for unsigned numbers. Reading a
    // very large one as int64 could turn it negative and slip past the range test.
    if (j.is_number_unsigned()) {
        const std::uint64_t u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT_MAX)) context_.Fail("expected int, got " + j.dump() + " (out of range)");
        return static_cast<int>(u);
    }
    if (j.is_number_integer()) {
        v = j.get<std::int64_t>();
    } else if (j.is_number_float()) {
        const double d = j.get<double>();
        // The range is tested before the cast, because converting a double that does not fit in
        // int is undefined.
        if (!std::isfinite(d) || d < INT_MIN || d > INT_MAX) context_.Fail("expected int, got " + j.dump() + " (out of range)");
        if (std::floor(d) != d) context_.Fail("expected int, got " + j.dump() + " (not a whole number)");
        return static_cast<int>(d);
    } else {
        context_.Fail("expected int, got " + DataContext::Describe(j));
    }
    if (v < INT_MIN || v > INT_MAX) context_.Fail("expected int, got " + j.dump() + " (out of range)");
    return static_cast<int>(v);
}

float BlueprintReader::ReadFloat(const json& j) {
    if (!j.is_number()) context_.Fail("expected float, got " + DataContext::Describe(j));
    const double d = j.get<double>();
    // A number can fit in a double and still be too large for a float, such as 1e39, so this is
    // checked before narrowing.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) context_.Fail("expected float, got " + j.dump() + " (out of range)");
    return static_cast<float>(d);
}

// Reads the object's own vectors, which are not registered fields. Shape errors carry the key
// `what` in their text; for range errors it is set as the context's field during the reads, and
// the earlier field is put back afterwards.
Vec3 BlueprintReader::ReadVector(const json& j, const char* what) {
    auto bad = [&] {
        context_.Fail(std::string("\"") + what + "\": expected a vector [x, y, z], got " + DataContext::Describe(j));
    };
    if (!j.is_array() || j.size() != 3) bad();
    for (const json& e : j) {
        if (!e.is_number()) bad();
    }
    const std::string saved = context_.field();
    context_.SetField(what);
    const Vec3 v{ReadFloat(j[0]), ReadFloat(j[1]), ReadFloat(j[2])};
    context_.SetField(saved);
    return v;
}

// Checks only the form of a path. In a template "." and "A/B" pass and "/A" fails; in a scene
// "/A/B" passes and "A/B" fails. Callers deal with null before they call this.
std::string BlueprintReader::ReadPath(const json& j) {
    const char* expected = inTemplate_ ? "expected a path relative to the template root (\".\", \"A/B\") or null"
                                       : "expected an absolute object path (\"/A/B\") or null";
    if (!j.is_string()) context_.Fail(std::string(expected) + ", got " + DataContext::Describe(j));
    const std::string path = j.get<std::string>();
    // The test for empty comes first and guards back() here and front() below.
    bool ok = !path.empty() && path.back() != '/' && path.find("//") == std::string::npos;
    if (inTemplate_) {
        ok = ok && path.front() != '/';
    } else {
        ok = ok && path.front() == '/' && path.size() > 1;
    }
    if (!ok) context_.Fail(std::string(expected) + ", got " + DataContext::Describe(j));
    return path;
}

// Fills the member of `out` that belongs to the type's kind and calls itself for array elements
// and record fields. Null is accepted only for objects, components, templates and assets, where it
// sets isNull and leaves the rest alone.
void BlueprintReader::ReadValue(const json& j, const TypeDesc& type, ValueBlueprint& out) {
    auto expected = [&](const std::string& what) { context_.Fail("expected " + what + ", got " + DataContext::Describe(j)); };
    switch (type.kind) {
        case FieldKind::Bool:
            if (!j.is_boolean()) expected("bool");
            out.flag = j.get<bool>();
            return;
        case FieldKind::Int:
            out.integer = ReadInt(j);
            return;
        case FieldKind::Float:
            out.number = ReadFloat(j);
            return;
        case FieldKind::String:
            if (!j.is_string()) expected("string");
            out.text = j.get<std::string>();
            return;
        case FieldKind::Vector: {
            if (!j.is_array() || j.size() != 3) expected("vector [x, y, z]");
            for (const json& e : j) {
                if (!e.is_number()) expected("vector [x, y, z]");
            }
            out.vector = {ReadFloat(j[0]), ReadFloat(j[1]), ReadFloat(j[2])};
            return;
        }
        case FieldKind::Color: {
            if (j.is_string()) {
                // A string is taken as hex digits only; colour names are not known here.
                if (!ParseHexColor(j.get<std::string>(), out.color)) expected("colour \"#rrggbb\" or \"#rrggbbaa\"");
                return;
            }
            if (!j.is_array() || (j.size() != 3 && j.size() != 4)) expected("colour [r, g, b], [r, g, b, a] or \"#rrggbb\"");
            for (const json& e : j) {
                if (!e.is_number()) expected("colour [r, g, b], [r, g, b, a] or \"#rrggbb\"");
            }
            // Three numbers give an opaque colour, four set the alpha as well.
            out.color = {ReadFloat(j[0]), ReadFloat(j[1]), ReadFloat(j[2]), j.size() == 4 ? ReadFloat(j[3]) : 1.0f};
            return;
        }
        case FieldKind::Object:
            if (j.is_null()) {
                out.isNull = true;
                return;
            }
            out.text = ReadPath(j);
            return;
        case FieldKind::Component: {
            if (j.is_null()) {
                out.isNull = true;
                return;
            }
            // A reference is either a bare path, like "/A/B", or an object that can also name the
            // component type wanted there.
            if (!j.is_object()) {
                out.text = ReadPath(j);
                return;
            }
            for (const auto& [key, value] : j.items()) {
                // Comment keys are not skipped in this small object, so a key starting with "//"
                // fails like any other unknown key.
                if (key != "path" && key != "component") {
                    context_.Fail("unknown key \"" + key + "\" in a component reference (it has: path, component)");
                }
            }
            if (!j.contains("path")) context_.Fail("a component reference needs a \"path\"");
            out.text = ReadPath(j["path"]);
            if (auto it = j.find("component"); it != j.end()) {
                if (!it->is_string()) context_.Fail("\"component\": expected a component type name, got " + DataContext::Describe(*it));
                const std::string name = it->get<std::string>();
                out.component = TypeInfo::Find(name);
                if (!out.component) context_.Fail("unknown component type \"" + name + "\"");
                // The named type must be the field's declared component type or derive from it.
                if (!out.component->IsA(*type.componentType)) {
                    context_.Fail("wrong component type: " + name + " is not a " + type.componentType->Name());
                }
            }
            return;
        }
        case FieldKind::Template:
            if (j.is_null()) {
                out.isNull = true;
                return;
            }
            if (!j.is_string()) expected("a template name");
            out.text = j.get<std::string>();
            if (!templates_.exists(out.text)) context_.Fail("missing template \"" + out.text + "\"");
            return;
        case FieldKind::Asset:
            if (j.is_null()) {
                out.isNull = true;
                return;
            }
            if (!j.is_string()) expected(std::string("a ") + AssetKindName(type.assetKind) + " name");
            out.text = j.get<std::string>();
            // Without an asset library every named asset counts as missing; only null gets
            // through.
            out.asset = templates_.assets ? templates_.assets->Find(type.assetKind, out.text) : nullptr;
            if (!out.asset) context_.Fail(std::string("missing ") + AssetKindName(type.assetKind) + " \"" + out.text + "\"");
            return;
        case FieldKind::Array: {
            if (!j.is_array()) expected(type.Describe());
            // Kept so that each element's place is built from the same base: in "waypoints" the
            // third one becomes "waypoints[2]". Nested arrays and records extend that text and put
            // it back when they finish.
            const std::string base = context_.field();
            out.items.resize(j.size());
            for (std::size_t i = 0; i < j.size(); ++i) {
                context_.SetField(base + "[" + std::to_string(i) + "]");
                ReadValue(j[i], *type.element, out.items[i]);
            }
            context_.SetField(base);
            return;
        }
        case FieldKind::Record: {
            if (!j.is_object()) expected(type.Describe());
            const std::string base = context_.field();
            out.fields.reserve(j.size());
            for (const auto& [key, value] : j.items()) {
                if (IsComment(key)) continue;
                const FieldInfo* f = type.record->FindField(key);
                // Tested before the context moves on, so the message names the record's own place
                // together with the unknown key.
                if (!f) context_.Fail("unknown field \"" + key + "\" of record " + type.record->name);
                context_.SetField(base + "." + key);
                // The entry is added first and its value then read in place. Fields missing from
                // the data get no entry.
                out.fields.push_back({f, {}});
                ReadValue(value, *f->type, out.fields.back().value);
            }
            context_.SetField(base);
            return;
        }
        case FieldKind::Operation:
            // Operation fields accept no value at all, not even null.
            expected("nothing: a background operation is started by the code");
            return;
    }
}

}  // namespace ms
