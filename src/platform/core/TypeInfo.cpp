/*
 * Describes component types at run time, so that fields and operations can be found by name and
 * called with loosely typed arguments. Each TypeInfo holds just what its own type added and points
 * to its base, so lookups walk from the derived type upward. MethodInfo::ConvertArgs checks a
 * call's arguments through ConvertArg and words its error with the describing functions.
 * MarkRegistered enters a type in a process-wide name map, which Find and All read.
 */
#include "platform/core/TypeInfo.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/Component.h"

namespace ms {
namespace {

std::map<std::string, const TypeInfo*, std::less<>>& Registry() {
    // Built on first use, so registration works even during static initialization of another
    // source file. The transparent comparator lets Find search with a string_view without making a
    // string. The map has no lock of its own.
    static std::map<std::string, const TypeInfo*, std::less<>> registry;
    return registry;
}

}  // namespace

const char* FieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool: return "bool";
        case FieldKind::Int: return "int";
        case FieldKind::Float: return "float";
        case FieldKind::String: return "string";
        case FieldKind::Vector: return "vector";
        case FieldKind::Color: return "colour";
        case FieldKind::Object: return "object reference";
        case FieldKind::Component: return "component reference";
        case FieldKind::Template: return "template";
        case FieldKind::Asset: return "asset";
        case FieldKind::Array: return "array";
        case FieldKind::Record: return "record";
        case FieldKind::Operation: return "background operation";
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new kind is not handled above.
    return "value";
}

std::string TypeDesc::Describe() const {
    // The pointer that goes with the kind must be set, as it is followed unchecked. Arrays recurse
    // into their element, so an array of component references reads "array of reference to" and
    // the type's name.
    switch (kind) {
        case FieldKind::Component: return std::string("reference to ") + componentType->Name();
        case FieldKind::Asset: return AssetKindName(assetKind);
        case FieldKind::Array: return "array of " + element->Describe();
        case FieldKind::Record: return "record " + record->name;
        default: return FieldKindName(kind);
    }
}

const FieldInfo* RecordInfo::FindField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields) {
        if (f.name == fieldName) return &f;
    }
    return nullptr;
}

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no argument";
        case ArgKind::Bool: return "bool";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::String: return "string";
    }
    return "argument";
}

bool ConvertArg(const Arg& in, ArgKind want, Arg& out) {
    switch (want) {
        case ArgKind::None:
            // `out` is written before `in` is tested, so the two must not be the same object. In
            // the other cases a failure leaves `out` untouched.
            out = std::monostate{};
            return std::holds_alternative<std::monostate>(in);
        case ArgKind::Bool:
            if (!std::holds_alternative<bool>(in)) return false;
            out = in;
            return true;
        case ArgKind::String:
            if (!std::holds_alternative<std::string>(in)) return false;
            out = in;
            return true;
        case ArgKind::Int:
            if (const int* i = std::get_if<int>(&in)) {
                out = *i;
                return true;
            }
            if (const float* f = std::get_if<float>(&in)) {
                // NaN fails here too, since it never equals itself. Infinity passes and is stopped
                // by the range test below.
                if (std::floor(*f) != *f) return false;  // 2.5 is not an int
                // The lower bound is a valid int, but the upper one is one past the largest, hence
                // `<` against `>=`. Casting a float outside this range would be undefined
                // behaviour.
                if (*f < -2147483648.0f || *f >= 2147483648.0f) return false;  // nor is 1e10
                out = static_cast<int>(*f);
                return true;
            }
            return false;
        case ArgKind::Float:
            if (const float* f = std::get_if<float>(&in)) {
                out = *f;
                return true;
            }
            if (const int* i = std::get_if<int>(&in)) {
                // Large values may round: 16777217 becomes 16777216.
                out = static_cast<float>(*i);
                return true;
            }
            return false;
    }
    return false;
}

std::string DescribeArg(const Arg& arg) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "none"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        // std::to_string prints six decimals, so 0.5 reads "0.500000".
        std::string operator()(float f) const { return std::to_string(f); }
        std::string operator()(const std::string& s) const { return '"' + s + '"'; }
    };
    return std::visit(Visitor{}, arg);
}

std::string MethodInfo::DescribeArgs() const {
    if (argKinds.empty()) return ArgKindName(ArgKind::None);
    std::string s;
    for (std::size_t i = 0; i < argKinds.size(); ++i) s += (i ? ", " : "") + std::string(ArgKindName(argKinds[i]));
    return s;
}

bool MethodInfo::ConvertArgs(std::span<const Arg> in, std::vector<Arg>& out, std::string& error) const {
    // `out` is resized even when the call fails, and a bad argument leaves the later entries
    // unconverted, so use it only after true. `error` is written only on failure.
    out.resize(in.size());
    if (in.size() != argKinds.size()) {
        error = name + " takes " + std::to_string(argKinds.size()) + " arguments, not " + std::to_string(in.size());
        return false;
    }
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (!ConvertArg(in[i], argKinds[i], out[i])) {
            // Arguments are numbered from 1 in the message.
            error = name + " takes " + DescribeArgs() + ": argument " + std::to_string(i + 1) + " is " + DescribeArg(in[i]);
            return false;
        }
    }
    return true;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base_) {
        // Types are compared by address, so a type must have a single TypeInfo.
        if (t == &other) return true;
    }
    return false;
}

// Calling an empty std::function would throw, so an abstract type is caught first.
std::unique_ptr<Component> TypeInfo::Create() const { return factory_ ? factory_() : nullptr; }

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const TypeInfo*> chain;
    // Collected from derived to base, then read backwards to put base fields first. The returned
    // pointers reach into each type's field vector, so adding a field later can invalidate them.
    for (const TypeInfo* t = this; t; t = t->base_) chain.push_back(t);
    std::vector<const FieldInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const FieldInfo& f : (*it)->fields_) out.push_back(&f);
    }
    return out;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    // The most derived match wins. A base field of the same name is hidden here, though AllFields
    // still lists both.
    for (const TypeInfo* t = this; t; t = t->base_) {
        for (const FieldInfo& f : t->fields_) {
            if (f.name == fieldName) return &f;
        }
    }
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName, int argCount) const {
    for (const TypeInfo* t = this; t; t = t->base_) {
        for (const MethodInfo& m : t->methods_) {
            // The count must match exactly. A derived operation with a different count does not
            // hide the base's overload, unlike in C++ name lookup.
            if (m.name == methodName && m.ArgCount() == argCount) return &m;
        }
    }
    return nullptr;
}

// Ignores the argument count, so after FindMethod returns null this tells a wrong count from an
// unknown name.
bool TypeInfo::HasMethodNamed(std::string_view methodName) const {
    for (const TypeInfo* t = this; t; t = t->base_) {
        for (const MethodInfo& m : t->methods_) {
            if (m.name == methodName) return true;
        }
    }
    return false;
}

std::string TypeInfo::DescribeArities(std::string_view methodName) const {
    std::vector<int> counts;
    for (const TypeInfo* t = this; t; t = t->base_) {
        for (const MethodInfo& m : t->methods_) {
            // A count found in both a derived type and its base is listed once.
            if (m.name == methodName && std::find(counts.begin(), counts.end(), m.ArgCount()) == counts.end()) {
                counts.push_back(m.ArgCount());
            }
        }
    }
    std::sort(counts.begin(), counts.end());
    std::string s;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        // Counts 0, 1 and 2 give "0, 1 or 2", a single count stands alone, and an unknown name
        // gives an empty string.
        s += (i == 0 ? "" : i + 1 == counts.size() ? " or " : ", ") + std::to_string(counts[i]);
    }
    return s;
}

void TypeInfo::MarkRegistered() {
    registered_ = true;
    // A later type with the same name replaces the earlier entry. The map keeps a bare pointer, so
    // the TypeInfo must outlive every lookup.
    Registry()[name_] = this;
}

const TypeInfo* TypeInfo::Find(std::string_view typeName) {
    auto& r = Registry();
    auto it = r.find(typeName);
    return it == r.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeInfo::All() {
    std::vector<const TypeInfo*> out;
    // The map's order makes the result sorted by name.
    for (const auto& [name, info] : Registry()) out.push_back(info);
    return out;
}

}  // namespace ms
